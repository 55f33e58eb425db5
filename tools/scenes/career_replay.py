"""Writes tests/e2e/career_full.json: the whole career from a fresh install, levels 1 to 10 in
order, with a runner bought in the garage on the way.

The run starts in the main menu (Career, runner 1, level 1), wins every level with the inputs
of that level's own replay (tests/e2e/Level*_Finish.json, drive_level*_complete.json), moved to
the frame the level's scene starts on, and goes on with the complete dialog's Next button. After
RUNNER_BOUGHT_AFTER it goes Home instead, buys runner BOUGHT in the garage and picks it, and
starts the next level from the level selection.

The driving inputs of levels 7 and 10 steer bus 1: with another bus (another length and
wheelbase) they miss the stops. Before those levels the career goes by the garage to pick
runner 1, and afterwards back to pick the bought runner (DRIVE_BUS). The last pick is made after
level 10, so the career ends in the main menu with the bought runner selected.

Frames: a scene load takes effect at the end of the frame that asks for it, so a press on Next
or Home on frame f opens the next scene on frame f + 1; a level button of the level selection
opens its level 2 s later (an interstitial after 0.5 s, the load 1.5 s after that). A level's
replay starts on the level's first frame (its frame 0), and its complete dialog is up by the
end of its last frame, so the career presses Next on the frame after it.

Run from the repository root: python3 tools/scenes/career_replay.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")
DT = 0.02
LEVELS = 10
GAP = 10  # frames between two presses in the menus

# Each level's replay: it wins the level started directly in it.
LEVEL_REPLAYS = {n: "Level%d_Finish" % n for n in (1, 2, 3, 5, 6, 8, 9)}
LEVEL_REPLAYS.update({n: "drive_level%d_complete" % n for n in (4, 7, 10)})

BOUGHT = 2                # the runner bought in the garage
RUNNER_BOUGHT_AFTER = 3   # the level after which the career goes shopping
DRIVE_BUS = {7: 1, 10: 1}  # levels whose replay wins with this bus only

# The cash the career ends with, as the game banks it for these exact inputs. A level pays a
# score that grows every frame by a tenth of the game clock's seconds since the program started,
# so the levels pay more here than when their replays start in them; and the driving levels
# score nothing after a won runner level (the runner's finish flag, FinalPosScriptNew::isGameComp,
# stays up: only the runner levels' finish resets it), they are won by the passengers alone.
CASH_AT_THE_END = 340759

# From a level button's press to the level's first frame: 0.5 s + 1.5 s, and the load.
LEVEL_LOAD_FRAMES = int(round((0.5 + 1.5) / DT)) + 1
# The main menu offers the rate dialog on every third start (counted from 1, stored as
# "ShowRateDialog", which a fresh install lacks).
RATE_EVERY = 3

MENU = "Canvas/MainMenuButtons/"
COMPLETE = "Canvas/GameCompleteDialog/Box/"


def load(name):
    with open(os.path.join(E2E, name + ".json")) as f:
        return json.load(f)


def tap(frame, path):
    return {"frame": frame, "type": "tap", "path": path}


def no_adverts(frame):
    """No advert ready from this frame: a showing advert would stop the game under it and take
    the career's next presses."""
    return {"frame": frame, "type": "ads", "video": False, "interstitial": False}


class Career:
    def __init__(self):
        self.events = [{"frame": 0, "type": "ads", "video": False, "interstitial": True, "auto": True}]
        self.menu_starts = 0
        self.owned = {1}
        self.selected = 1
        self.pressed = []  # the levels pressed in the level selection

    def main_menu(self, first):
        """The main menu opens on frame `first`; answers the rate dialog if it comes up. Returns
        the frame of the next press."""
        self.menu_starts += 1
        f = first + 5
        if self.menu_starts % RATE_EVERY == 0:
            self.events.append(tap(f, "Canvas/RateUsDialog/Box/LaterButton"))
            f += GAP
        return f

    def garage(self, f, runner):
        """Career pressed on frame f: in the garage, browse to `runner`, buy it if it is not
        owned, and pick it. Returns the frame the level selection opens on."""
        self.events.append(tap(f, MENU + "CareerButton"))
        f += 1 + 5  # the garage opens, and a moment to look
        for _ in range(runner - 1):  # the garage opens on runner 1
            self.events.append(tap(f, "Canvas/RightButton"))
            f += GAP
        if runner not in self.owned:
            # The career's cash is far above the price by then; were it short, the garage would
            # show the not-enough-cash dialog and the press on Yes would stop the run.
            self.events.append(tap(f, "Canvas/BuyButton"))
            self.events.append(tap(f + GAP, "Canvas/BuyDialog/Box/YesButton"))
            f += 2 * GAP
            self.owned.add(runner)
        self.events.append(tap(f, "Canvas/SelectButton"))
        self.selected = runner
        return f + 1

    def press_level(self, selection_opens, n):
        """The level selection opens on that frame; press level n. Returns its first frame."""
        f = selection_opens + 5
        self.events.append(no_adverts(f))
        self.events.append(tap(f, "Canvas/Levels/Level%d" % n))
        self.pressed.append(n)
        return f + LEVEL_LOAD_FRAMES

    def play(self, start, n):
        """Level n opens on frame `start`: its replay's inputs from there. Returns the frame the
        complete dialog takes presses from."""
        replay = load(LEVEL_REPLAYS[n])
        for e in replay["events"]:
            self.events.append(dict(e, frame=e["frame"] + start))
        return start + replay["frames"]

    def by_the_garage(self, done, runner, n):
        """Home from the complete dialog on frame `done`, pick `runner` in the garage and start
        level n. Returns its first frame."""
        self.events.append(no_adverts(done))
        self.events.append(tap(done, COMPLETE + "HomeButton"))
        f = self.main_menu(done + 1)
        return self.press_level(self.garage(f, runner), n)


def bus_for(n):
    return DRIVE_BUS.get(n, BOUGHT if n > RUNNER_BOUGHT_AFTER else 1)


def build():
    c = Career()
    f = c.main_menu(0)
    start = c.press_level(c.garage(f, 1), 1)
    for n in range(1, LEVELS + 1):
        done = c.play(start, n)
        if n == LEVELS:
            break
        if bus_for(n + 1) != c.selected:
            start = c.by_the_garage(done, bus_for(n + 1), n + 1)
        else:
            c.events.append(tap(done, COMPLETE + "NextButton"))
            start = done + 1
    # Level 10's Next opens the main menu.
    c.events.append(tap(done, COMPLETE + "NextButton"))
    f = c.main_menu(done + 1)
    if c.selected != BOUGHT:
        # Pick the bought runner again, and back to the main menu.
        selection = c.garage(f, BOUGHT)
        c.events.append(tap(selection + 5, "Canvas/BackButton"))      # to the garage
        c.events.append(tap(selection + 5 + 1 + 5, "Canvas/BackButton"))  # to the main menu
        f = c.main_menu(selection + 5 + 1 + 5 + 1)
    frames = f + GAP
    c.events.sort(key=lambda e: e["frame"])
    return {
        "version": 1,
        "dt": DT,
        "frames": frames,
        "events": c.events,
        "expect": {
            "scene": "MainMenu",
            "store": {
                "totalLevels": LEVELS + 1,
                "CurrentLevel": LEVELS + 1,
                "ModeSelection": 1,
                "SelectedBus": c.selected,
                "Bus%dStatus" % BOUGHT: 1,
                "UserCash": CASH_AT_THE_END,
                "ShowRateDialog": c.menu_starts + 1,
            },
            "absent": ["Bus%dStatus" % r for r in range(2, 5) if r not in c.owned],
            "active": {"Canvas/RateUsDialog": c.menu_starts % RATE_EVERY == 0},
            "log": ["Currentr Level is %d" % n for n in c.pressed],
        },
    }


def main():
    replay = build()
    path = os.path.join(E2E, "career_full.json")
    with open(path, "w") as f:
        json.dump(replay, f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(path), "(%d frames, %d events)" % (replay["frames"], len(replay["events"])))


if __name__ == "__main__":
    main()
