"""Writes the e2e replays of the runner levels (tests/e2e/Level*.json) from the courses in
runner_levels.LAYOUTS: a route that changes lanes before every barrier and cone, jumps every pit,
and taps hidden objects as they come into view.

Run from the repository root: python3 tools/scenes/runner_replays.py
The expected numbers (score, cash) are the ones the game produces for these exact inputs.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from runner_levels import LAYOUTS, RUN_SPEED, TARGET_NAMES  # noqa: E402

E2E = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e")
DT = 0.02
STEP = RUN_SPEED * DT  # course units per frame
OK_FRAME = 5
SKIP_FRAME = 10
START_CASH = 500
# The interstitial before each outcome dialog shows for this long (real time, the adverts' own
# countdown) and the game stands still under it.
AD = 5.0  # (the hidden-object outcomes show one more, 2 s before the controller takes over)
SLIDE_GAIN = 3.2  # course units a slide adds (3 units per second for its 1 s, and its push)

# The runner's z (from the start line) on frame f of a run started on frame s.
def z_at(f, s):
    return (f - s - 1) * STEP


def frame_at(z, s):
    return int(round(z / STEP)) + s + 1


def swipe(frame, direction):
    x0, y0 = 480, 270
    dx, dy = {"left": (-220, 0), "right": (220, 0), "up": (0, 200), "down": (0, -200)}[direction]
    return [
        {"frame": frame, "type": "touch", "finger": 0, "phase": "began", "x": x0, "y": y0},
        {"frame": frame + 1, "type": "touch", "finger": 0, "phase": "moved", "x": x0 + dx / 2, "y": y0 + dy / 2},
        {"frame": frame + 2, "type": "touch", "finger": 0, "phase": "ended", "x": x0 + dx, "y": y0 + dy},
    ]


def blocked_rows(L, hit_cones=()):
    rows = [(z, set(lanes)) for z, lanes in L["barriers"]]
    rows += [(z, set() if i in hit_cones else {lane}) for i, (z, lane) in enumerate(L["cones"])]
    return sorted(rows, key=lambda r: r[0])


def route(L, start, skip_pits=(), hit_cones=(), lane_events=None, jump="up", lead=7.5, gap=1.2):
    """Swipes that keep the runner clear of every barrier (and cone not in hit_cones) and jump
    every pit not in skip_pits. Cones in hit_cones are met on purpose: the route steers into
    their lane."""
    lane_events = lane_events or (lambda f, d: swipe(f, d))
    events = []
    lane = 1
    rows = blocked_rows(L, hit_cones)
    wanted = {z: L["cones"][i][1] for i, (z, _) in enumerate(L["cones"]) if i in hit_cones}
    busy = set()

    def add(f, evs):
        while any(g in busy for g in range(f - 1, f + 4)):
            f += 1
        for g in range(f, f + 3):
            busy.add(g)
        events.extend(evs(f))

    plan = []  # (z at which to act, action)
    for z, blocked in rows:
        target = wanted.get(z)
        if target is None and lane not in blocked:
            continue
        if target is None:
            free = [l for l in (1, 0, 2) if l not in blocked]
            target = min(free, key=lambda l: abs(l - lane))
        while lane != target:
            d = "left" if target < lane else "right"
            lane += -1 if d == "left" else 1
            plan.append((z - lead + gap * len([p for p in plan if p[0] > z - lead - 1.5]), d))
    for i, (pz, plen) in enumerate(L["pits"]):
        if i in skip_pits:
            continue
        plan.append((pz + plen / 2 - 4.6, jump))
    for (z,) in L.get("bars", []):
        plan.append((z - 5.0, "down"))
    for z in L.get("jumps", []):
        plan.append((z - 4.2, jump))
    ahead = 0.0  # a slide carries the runner this much further than running would
    for z, action in sorted(plan):
        f = frame_at(z - ahead, start)
        if action == "down":
            ahead += SLIDE_GAIN
        add(f, (lambda d: lambda g: (lane_events(g, d) if d in ("left", "right") else swipe(g, d)))(action))
    return sorted(events, key=lambda e: e["frame"])


def taps(L, start, which, lead=12.0):
    out = []
    for k in which:
        z, _ = L["targets"][k]
        out.append({"frame": frame_at(z - lead, start), "type": "tap", "path": "Hidden" + TARGET_NAMES[k]})
    return out


def opening(level, tutorial, interstitial=True):
    ev = [{"frame": 0, "type": "ads", "video": False, "interstitial": interstitial, "auto": True},
          {"frame": OK_FRAME, "type": "tap", "path": "Canvas/Objective/Box/OkButton"}]
    if tutorial:
        ev.append({"frame": SKIP_FRAME, "type": "tap", "path": "Canvas/Skip"})
        return ev, SKIP_FRAME
    return ev, OK_FRAME


def write(name, replay):
    won = replay["expect"]["active"].get("Canvas/GameCompleteDialog", False)
    expect_outcome(name, replay, won)
    with open(os.path.join(E2E, name + ".json"), "w") as f:
        json.dump(replay, f, indent=1)
        f.write("\n")


def finish_frames(L, start):
    return frame_at(L["length"], start) + int((4.2 + AD) / DT)


# The level's score each run ends with (the score grows with the game clock, so it is fixed by
# these exact inputs), and what else the run must show.
SCORES = {"Level1_Finish": 1122, "Level1_PausedFinish": 1122, "Level2_Finish": 1818, "Level3_Finish": 2718, "Level5_Finish": 3244,
          "Level6_Finish": 4224, "Level8_Finish": 5030, "Level9_Finish": 6530, "Level1_LastFind": 604,
          "Level1_WrongTapsLastTarget": 604, "Level1_WrongTaps": 0, "Level2_PitFall": 107}
PENALTY = {"Level2_Finish": 100}  # one cone knocked over on purpose
LOGS = {"Level1_Finish": ["Swipe UP", "jumping false"], "Level1_PausedFinish": ["Swipe UP", "jumping false"], "Level2_Finish": ["cash deducted", "400"],
        "Level5_Finish": ["Found a swipe!  Direction: Down", "Swipe Left"], "Level6_Finish": ["santa", "jumping false"],
        "Level1_LastFind": ["here i am", " 900"], "Level2_PitFall": ["here i am"]}


def expect_outcome(name, replay, won):
    """The stored score and cash, and the dialog's reward label, as the run must leave them."""
    score = SCORES[name]
    cash = START_CASH - PENALTY.get(name, 0) + score
    if name in ("Level1_LastFind", "Level1_WrongTapsLastTarget"):
        cash += 100 * len(LAYOUTS[1]["targets"])
    e = replay["expect"]
    e["store"].update({"CurrentScore": score, "UserCash": cash})
    dialog = "Canvas/GameCompleteDialog" if won else "Canvas/GameFailDialog"
    e.setdefault("text", {})[dialog + "/Box/Reward"] = str(score)
    if name in LOGS:
        e["log"] = sorted(set(e.get("log", []) + LOGS[name]))
    return replay


def main():
    names = []
    # Every runner level won at the finish, with a different character for each.
    for n, bus in ((1, 1), (2, 2), (3, 3), (5, 4), (6, 1), (8, 2), (9, 3)):
        L = LAYOUTS[n]
        ev, start = opening(n, tutorial=(n == 1))
        extra = {}
        hit = ()
        if n == 2:
            hit = (0,)  # the cone at 150: 100 cash
        if n == 5:
            ev += route(L, start, lead=12.0, gap=5.0)
        elif n == 8 or n == 9:
            ev += route(L, start, hit_cones=hit, lane_events=lane_buttons)
        else:
            ev += route(L, start, hit_cones=hit)
        frames = finish_frames(L, start)
        replay = {"scene": "Level%d" % n, "set": {"CurrentLevel": n, "totalLevels": n, "UserCash": START_CASH,
                                                   "SelectedBus": bus},
                  "version": 1, "dt": DT, "frames": frames, "events": ev,
                  "expect": {"scene": "Level%d" % n,
                             "active": {"Canvas/GameCompleteDialog": True, "Canvas/GameFailDialog": False},
                             "store": {"totalLevels": n + 1}}}
        if n == 8:
            replay["expect"]["active"]["Canvas/PickUp"] = True  # the pointer's ray found no collider
        write("Level%d_Finish" % n, replay)
        names.append("Level%d_Finish" % n)
        if n == 1:
            names.append(paused("Level1_PausedFinish", replay, ((100, 50), (1015, 30))))
    # Level 1 won by the last find: the four targets tapped as they come into view. No
    # interstitial is loaded at the start, so the one the last find asks for is still loading and
    # the run goes on along its route (an advert would stop the game under it).
    L = LAYOUTS[1]
    names.append(last_find("Level1_LastFind", L))
    # Level 1 with only the last target left: three wrong taps on a decoy do nothing, and the last
    # find still completes the level.
    z, _ = L["decoys"][-1]
    names.append(last_find("Level1_WrongTapsLastTarget", L, wrong_taps=("Decoy%d" % len(L["decoys"]), z)))
    # Level 1 lost by three wrong taps on the same decoy.
    ev, start = opening(1, tutorial=True)
    ev += route(L, start)
    z, _ = L["decoys"][0]
    first = frame_at(z - 14.0, start)
    ev += [{"frame": first + 10 * i, "type": "tap", "path": "Decoy1"} for i in range(3)]
    write("Level1_WrongTaps", {
        "scene": "Level1", "set": {"CurrentLevel": 1, "totalLevels": 1, "UserCash": START_CASH},
        "version": 1, "dt": DT, "frames": first + 20 + int((8.2 + 2 * AD) / DT), "events": sorted(ev, key=lambda e: e["frame"]),
        "expect": {"scene": "Level1", "active": {"Canvas/GameFailDialog": True, "Canvas/GameCompleteDialog": False,
                                                  "Decoy1": True, "Canvas/HUD/One/Tick": False},
                   "text": {"Canvas/HUD/Found": "0/4"}, "store": {"totalLevels": 1, "TotalScore": START_CASH}}})
    names.append("Level1_WrongTaps")
    # Level 2 lost by running into the first pit instead of jumping it.
    L = LAYOUTS[2]
    ev, start = opening(2, tutorial=False)
    ev += [e for e in route(L, start, skip_pits=(0,)) if e["frame"] < frame_at(L["pits"][0][0], start)]
    write("Level2_PitFall", {
        "scene": "Level2", "set": {"CurrentLevel": 2, "totalLevels": 2, "UserCash": START_CASH, "SelectedBus": 2},
        "version": 1, "dt": DT, "frames": frame_at(L["pits"][0][0], start) + int((4.5 + AD) / DT), "events": ev,
        "expect": {"scene": "Level2", "log": ["here i am"],
                   "active": {"Canvas/GameFailDialog": True, "Canvas/GameCompleteDialog": False},
                   "store": {"totalLevels": 2}}})
    names.append("Level2_PitFall")
    print("wrote", names)


def paused(name, won, pauses):
    """The won run `won` paused by the pause button and resumed from the pause dialog: each of
    `pauses` (frame of the unpaused run, frames paused) holds the game still for its frames, and
    the run ends as the unpaused one did, the same score and the runner in the same place, only
    later. The second pause comes during a jump. The level clock skips the frame of each press
    (the pause flag is up before the clock's step), so it ends 0.02 s later per pause."""
    def shift(f):
        return f + sum(n for at, n in pauses if f > at)
    ev = [dict(e, frame=shift(e["frame"])) for e in won["events"]]
    for at, n in pauses:
        ev += [{"frame": shift(at), "type": "tap", "path": "Canvas/PauseBtn"},
               {"frame": shift(at) + n, "type": "tap", "path": "Canvas/PauseDialog/Box/ResumeButton"}]
    expect = json.loads(json.dumps(won["expect"]))
    expect["store"]["AdCallNo"] = len(pauses)  # the level controller counts every pause
    expect["x"] = {"Characters/Runner1": -34.167}
    expect.setdefault("text", {})["Canvas/HUD/Time"] = "0 : 19"  # 0 : 18 unpaused, 0.04 s from the next second
    write(name, dict(won, frames=won["frames"] + sum(n for _, n in pauses),
                     events=sorted(ev, key=lambda e: e["frame"]), expect=expect))
    return name


def last_find(name, L, wrong_taps=None):
    """Level 1 won by tapping its four targets; `wrong_taps` (decoy, z): three taps on that decoy
    as it comes into view, after the third target."""
    ev, start = opening(1, tutorial=True, interstitial=False)
    ev += route(L, start) + taps(L, start, range(len(L["targets"])))
    active = {"Canvas/GameCompleteDialog": True, "HiddenOne": False, "HiddenFour": False, "Canvas/HUD/Four/Tick": True}
    if wrong_taps:
        decoy, z = wrong_taps
        first = frame_at(z - 14.0, start)
        ev += [{"frame": first + 10 * i, "type": "tap", "path": decoy} for i in range(3)]
        active["Canvas/GameFailDialog"] = False
    last = frame_at(L["targets"][-1][0] - 12.0, start)
    write(name, {
        "scene": "Level1", "set": {"CurrentLevel": 1, "totalLevels": 1, "UserCash": START_CASH},
        "version": 1, "dt": DT, "frames": last + int((8.2 + 2 * AD) / DT), "events": sorted(ev, key=lambda e: e["frame"]),
        "expect": {"scene": "Level1", "active": active, "text": {"Canvas/HUD/Found": "4/4"},
                   "store": {"totalLevels": 2, "TotalScore": START_CASH + 100 * len(L["targets"])}}})
    return name


def lane_buttons(frame, direction):
    path = "Canvas/Controls/LaneLeft" if direction == "left" else "Canvas/Controls/LaneRight"
    return [{"frame": frame, "type": "tap", "path": path}]


if __name__ == "__main__":
    main()
