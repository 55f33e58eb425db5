"""The garage: browse the four runners, buy the locked ones with cash, earn cash with a rewarded
video, and pick the runner to play with."""
from scenelib import *
from roster import CHARACTERS

GARAGE = "Garage"

# What runners 2, 3 and 4 cost. A level pays its score (thousands for a full run) plus 100 for
# every hidden object found, so the second runner comes after a level or two and the last one
# after a good part of the career.
PRICES = [1500, 4000, 8000]

RUNNERS = CHARACTERS


def dialog(name, title, buttons, active=False):
    return panel(name, [
        panel("Box", [label("Title", title, 0, 45, 520, 110, size=24)] + buttons, color=(0.12, 0.16, 0.28, 0.97), w=560, h=260,
              sprite="panel"),
    ], color=(0, 0, 0, 0.6), stretch=True, active=active)


def portrait(n):
    """Runner n's display: a portrait on a plinth with its name; only one is shown."""
    title, colour = RUNNERS[n - 1]
    return obj("Runner%d" % n, [rect(0, 30, 300, 330)], [
        image("Glow", "dot", 0, 10, 390, 390, color=(colour[0], colour[1], colour[2], 0.45), target=False),
        image("Portrait", "character%d" % n, 0, 10, 240, 240, target=False),
        label("Name", title, 0, -150, 300, 40, size=28, color=(1, 1, 1, 1)),
    ], active=(n == 1))


def scene(name):
    G = GARAGE
    return [
        camera(background=(0.12, 0.14, 0.22, 1)),
        sound("buttonclick", "click"),
        music_setting(sound("MenuMusic", "menu_music", loop=True, play=True, volume=0.8)),
        # Back: closes a dialog, else goes back to the main menu as the back button does.
        obj("BackKey", [comp("BackKey", buttons=["Canvas/BuyDialog/Box/NoButton", "Canvas/NotEnoughCashDialog/Box/OkButton",
                                                  "Canvas/BackButton"])]),
        obj(G, [comp("BusSelectionScriptNew", cashText="Canvas/CashBar/Cash", BuyButton="Canvas/BuyButton",
                     Locked="Canvas/Lock", busPrices=PRICES, BusPriceText="Canvas/Price",
                     BuyDialog="Canvas/BuyDialog", NotEnoughCashDialog="Canvas/NotEnoughCashDialog",
                     leftButton="Canvas/LeftButton", rightButton="Canvas/RightButton",
                     VideoButton="Canvas/VideoButton", videoNote="Canvas/VideoNote", Bus5="Canvas/Runners/Runner1", Bus6="Canvas/Runners/Runner2",
                     Bus7="Canvas/Runners/Runner3", Bus8="Canvas/Runners/Runner4")]),
        canvas(children=[
            panel("Background", sprite="menu_background", color=(0.55, 0.55, 0.7, 1), stretch=True),
            label("Title", "GARAGE", 0, 225, 500, 60, size=44, color=(1, 0.85, 0.2, 1)),
            panel("CashBar", [
                label("CashLabel", "Cash", -45, 0, 90, 40, size=22, color=(1, 0.85, 0.3, 1)),
                label("Cash", " 0", 45, 0, 110, 40, size=24, align=3),
            ], color=(0, 0, 0, 0.45), x=370, y=230, w=200, h=48),
            obj("Runners", [rect(stretch=True)], [portrait(n) for n in range(1, 5)]),
            image("Lock", "lock", 0, 40, 140, 140, target=False, active=False),  # runner 1 is owned
            label("Price", "", 0, -165, 300, 36, size=26, color=(1, 0.85, 0.3, 1)),
            button("LeftButton", "<", G, "LeftButtonClicked", x=-250, y=40, w=80, h=80, size=40),
            button("RightButton", ">", G, "RightButtonClicked", x=250, y=40, w=80, h=80, size=40),
            button("BuyButton", "Buy", G, "BuyButtonClicked", x=0, y=-215, w=200, sprite="button_blue",
                   text_color=(1, 1, 1, 1), active=False),
            button("SelectButton", "Select", G, "SelectButtonClicked", x=330, y=-215, w=200, sprite="button_green"),
            button("BackButton", "Back", G, "BackButtonClicked", x=-330, y=-215, w=200),
            with_components(label("VideoNote", "", -330, -95, 290, 36, size=22, color=(1, 0.85, 0.3, 1), active=False),
                            comp("NoteLabel")),
            dialog("BuyDialog", "Buy this runner?", [
                button("YesButton", "Yes", G, "YesButtonClickedBuyDialog", x=-120, y=-60, w=200, sprite="button_green"),
                button("NoButton", "No", G, "NoButtonClickedBuyDialog", x=120, y=-60, w=200),
            ]),
            dialog("NotEnoughCashDialog", "Not enough cash.\nPlay levels or watch a video to earn more.", [
                button("OkButton", "OK", G, "OkButtonNotEnoughCash", x=0, y=-60, w=200),
            ]),
            # Over the dialogs: a video can be watched in any state, and the not-enough-cash dialog
            # tells the player to watch one.
            button("VideoButton", "Watch video +500", G, "VideoButtonClicked", x=-330, y=-145, w=240, h=52, size=20,
                   sprite="button_red", text_color=(1, 1, 1, 1), active=False),
        ]),
    ]
