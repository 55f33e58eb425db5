"""The main menu: modes, rate and exit dialogs, the settings panel, and the ways to the picture
game and the gallery."""
from scenelib import *

GC = "GameController"
SETTINGS = "Settings"
PANEL = "Canvas/SettingMenu/Box/"


def dialog(name, title, buttons):
    return panel(name, [
        panel("Box", [label("Title", title, 0, 60, 520, 60, size=30)] + buttons, color=(0.12, 0.16, 0.28, 0.95), w=560, h=260,
              sprite="panel"),
    ], color=(0, 0, 0, 0.55), stretch=True)


def setting_row(name, caption, y, op, picture, image_name, value):
    """One settings row: the setting's name, then its left arrow, its picture, its value in words
    and its right arrow; `op` names the right arrow's operation, the left one's is its twin."""
    return obj(name, [rect(0, y, 560, 64)], [
        label("Caption", caption, -205, 0, 150, 56, size=24, align=3),
        button("Left", "<", SETTINGS, op.replace("Right", "Left"), x=-95, y=0, w=56, h=52, size=28,
               sprite="button_blue"),
        image(image_name, picture, -30, 0, 64, 56, target=False),
        label("Value", value, 80, 0, 130, 56, size=24, color=(1, 0.85, 0.3, 1), align=3),
        button("Right", ">", SETTINGS, op, x=190, y=0, w=56, h=52, size=28, sprite="button_blue"),
    ])


def settings_panel():
    """The panel SettingButtonHandler opens and closes; it binds "SettingMenu", "Back", "Low" and
    "On" by name, so the panel is active in the file (the handler hides it when it starts)."""
    return panel("SettingMenu", [
        panel("Box", [
            label("Title", "Settings", 0, 215, 400, 56, size=36, color=(1, 0.85, 0.2, 1)),
            setting_row("Steering", "Steering", 140, "RightButtonSteeringMode", "steering", "SteeringImage", "Wheel"),
            setting_row("SpeedUnit", "Speed unit", 74, "RightButtonMatrics", "kmh", "UnitImage", "km/h"),
            setting_row("Graphics", "Graphics", 8, "RightButtonGraphics", "low", "Low", "Low"),
            setting_row("Music", "Music", -58, "RightButtonMusic", "On", "On", "On"),
            setting_row("Vibration", "Vibration", -124, "RightButtonVibration", "On", "VibrationImage", "On"),
            label("Saved", "", 0, -165, 520, 24, size=20, color=(0.6, 1, 0.65, 1)),
            button("Back", "Close", SETTINGS, "BackButton", x=0, y=-210, w=200, h=50),
        ], color=(0.12, 0.16, 0.28, 0.97), w=600, h=510, sprite="panel"),
    ], color=(0, 0, 0, 0.6), stretch=True)


def scene(name):
    menu_buttons = obj("MainMenuButtons", [rect(stretch=True)], [
        button("CareerButton", "Career", GC, "CareerMode", x=0, y=60, w=260),
        button("FreeButton", "Free Mode", GC, "FreeMode", x=0, y=-10, w=260),
        button("GarageButton", "Garage", GC, "GarageButton", x=0, y=-80, w=260),
        button("PlayButton", "Play", GC, "PlayButtonClicked", x=0, y=130, w=260, sprite="button_green"),
        button("MoreAppsButton", "More Games", GC, "MoreAppsButtonClicked", x=-340, y=-220, w=200, h=48, size=20),
        button("QuitButton", "Quit", GC, "QuitButtonClicked", x=340, y=-220, w=200, h=48, size=20),
        button("setting", "Settings", SETTINGS, "SettingButtonClicked", x=-340, y=130, w=200, h=48, size=20),
        with_components(button("PictureGameButton", "Picture Hunt", "Canvas/MainMenuButtons/PictureGameButton", "Press", x=340, y=130, w=200, h=48, size=20),
                        comp("HOGbuttonLoadLevel", levelName="PictureGame", soundClick="click", soundSource="buttonclick")),
        with_components(button("GalleryButton", "Gallery", "Canvas/MainMenuButtons/GalleryButton", "Press", x=340, y=60, w=200, h=48, size=20),
                        comp("HOGbuttonLoadLevel", levelName="Gallery", soundClick="click", soundSource="buttonclick")),
    ])
    return [
        camera(background=(0.2, 0.3, 0.5, 1)),
        sound("buttonclick", "click"),
        sound("MMSound", "menu_music", loop=True, play=True, volume=0.8),
        obj(GC, [comp("MainMenuScriptNew", MainMenuButtons="Canvas/MainMenuButtons", RateUsDialog="Canvas/RateUsDialog",
                      ExitDialog="Canvas/ExitDialog", linkNote="Canvas/LinkNote")]),
        canvas(children=[
            panel("Background", sprite="menu_background", color=(1, 1, 1, 1), stretch=True),
            label("Title", "LANE RUNNER", 0, 210, 700, 80, size=56, color=(1, 0.85, 0.2, 1)),
            panel("CashBar", [
                label("CashLabel", "Cash", -40, 0, 80, 40, size=22, color=(1, 0.85, 0.3, 1)),
                label("Totalcash", " 0", 45, 0, 100, 40, size=22, align=3),
            ], color=(0, 0, 0, 0.45), x=380, y=240, w=180, h=44),
            menu_buttons,
            with_components(label("LinkNote", "", 0, -160, 520, 40, size=24, color=(1, 0.75, 0.4, 1), active=False),
                            comp("NoteLabel")),
            dialog("RateUsDialog", "Enjoying the game? Rate us!", [
                button("LikeButton", "Rate", GC, "LikeButtonClicked", x=-120, y=-50, w=200),
                button("LaterButton", "Later", GC, "LaterButtonClicked", x=120, y=-50, w=200),
            ]),
            dialog("ExitDialog", "Leave the game?", [
                button("YesButton", "Yes", GC, "YesButtonClicked", x=-120, y=-50, w=200),
                button("NoButton", "No", GC, "NoButtonClicked", x=120, y=-50, w=200),
            ]),
            settings_panel(),
        ]),
        obj(SETTINGS, [comp("SettingButtonHandler", SteeringMode=PANEL + "Steering/SteeringImage",
                            Matrics=PANEL + "SpeedUnit/UnitImage", SteeringText=PANEL + "Steering/Value",
                            MatricsText=PANEL + "SpeedUnit/Value", GraphicsText=PANEL + "Graphics/Value",
                            MusicText=PANEL + "Music/Value", Vibration=PANEL + "Vibration/VibrationImage",
                            VibrationText=PANEL + "Vibration/Value", savedText=PANEL + "Saved")]),
    ]
