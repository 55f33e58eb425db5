"""The level selection: ten level buttons in two rows, a lock mark over every level not yet
open (drawn over the buttons, so a shown lock takes the press), and the loading panel that
covers the screen from a level's press until its scene opens."""
from scenelib import *

CONTROLLER = "LevelController"


def slot(n):
    """Where the button of level n (1 to 10) sits."""
    col, row = (n - 1) % 5, (n - 1) // 5
    return -300 + 150 * col, 70 - 150 * row


def level_button(n):
    x, y = slot(n)
    return button("Level%d" % n, str(n), CONTROLLER, "LevelButtonClicked", arg=n - 1, x=x, y=y, w=120, h=110, size=44,
                  sprite="button_green")


def lock_mark(n):
    x, y = slot(n)
    # The button's own picture, darkened: the mark has the button's shape and covers it exactly.
    veil = comp("Image", sprite="button_gold", color=[0.12, 0.12, 0.2, 0.92], raycastTarget=True)
    # A press on a shown mark shakes it with a refusal sound.
    path = "Canvas/Locks/Lock%d" % n
    return obj("Lock%d" % n, [rect(x, y, 120, 110), veil, comp("Button", onClick=[{"target": path, "op": "Pressed"}]),
                              comp("LockedLevelMark", sound="Locked")],
               [image("Mark", "lock", 0, 0, 76, 76, target=False)])


def scene(name):
    return [
        camera(background=(0.12, 0.14, 0.22, 1)),
        sound("buttonclick", "click"),
        sound("Locked", "wrong"),
        music_setting(sound("MenuMusic", "menu_music", loop=True, play=True, volume=0.8)),
        obj(CONTROLLER, [comp("LevelSelectionScript")]),
        obj("BackKey", [comp("BackKey", buttons=["Canvas/BackButton"])]),  # back: the garage
        canvas(children=[
            panel("Background", sprite="menu_background", color=(0.55, 0.55, 0.7, 1), stretch=True),
            label("Title", "SELECT LEVEL", 0, 215, 600, 60, size=44, color=(1, 0.85, 0.2, 1)),
            # The grid keeps its shape on every screen: its groups are centred, not stretched.
            obj("Levels", [rect(0, 0, 960, 540)], [level_button(n) for n in range(1, 11)]),
            # After the buttons: a shown lock mark is drawn over its button and takes the press.
            obj("Locks", [rect(0, 0, 960, 540)], [lock_mark(n) for n in range(1, 11)]),
            button("BackButton", "Back", CONTROLLER, "BackButtonClicked", x=-360, y=-220, w=180, h=52),
            # Switched on by a level's press; covers everything until the level opens.
            obj("Loading", [rect(stretch=True), comp("Image", sprite="loading", color=[1, 1, 1, 1], enabled=False)]),
        ]),
    ]
