"""The hidden-object picture game: a board of picture decoys with a few copies of one picture
hidden among them; the top bar shows the pictures still to find and the clock.

The board and the buttons are world pictures seen by an orthographic camera (half height 5, so
one world unit is 54 canvas units of the 960 x 540 canvas); the texts are canvas labels placed
over them at the same points. Buttons take taps through their colliders; a tap on the board
that finds nothing is a miss (the miss area behind the board). The start screen covers the
board until START starts the clock; the options screen (gear button) holds the music button and
the way back to the main menu.
"""
from scenelib import *

U = 54  # canvas units per world unit
GC = "GameController"
CLICK = dict(soundClick="click", soundSource=GC)

# Template name, picture, name in the find text, its plural.
PICTURES = [
    ("RedBall", "object1", "Red Ball", "Red Balls"),
    ("BlueBox", "object2", "Blue Box", "Blue Boxes"),
    ("GreenStar", "object3", "Green Star", "Green Stars"),
    ("GoldRing", "object4", "Gold Ring", "Gold Rings"),
    ("PurpleBall", "object5", "Purple Ball", "Purple Balls"),
    ("OrangeBox", "object6", "Orange Box", "Orange Boxes"),
    ("TealStar", "object7", "Teal Star", "Teal Stars"),
    ("PinkRing", "object8", "Pink Ring", "Pink Rings"),
]

# The board: the edge markers' positions (copies are centred on grid points inside them).
LEFT, RIGHT, BOTTOM, TOP = -6.5, 6.5, -4.4, 3.2
TOP_BAR_Y = 4.45
COVER_Y, COVER_H = -0.575, 8.85  # below the top bar: y -5 to 3.875
# Depths of the screens' covers (their buttons sit half a unit nearer): a later screen lies
# nearer the camera, so an earlier one under it never takes its taps.
Z_START, Z_OPTIONS, Z_OVER = -4, -5, -6

INTRO = {"name": "Intro", "length": 0.3}
OUTRO = {"name": "Outro", "length": 0.3}


def clip(name, length, end=None):
    c = {"name": name, "length": length}
    if end:
        c["endEvent"] = end
    return c


def sprite(name, picture, x, y, w, h, z=0, color=(1, 1, 1, 1), order=0, extra=(), children=(), active=True):
    c = comp("SpriteRenderer", sprite=picture, size=[w, h], color=list(color), sortingOrder=order)
    return obj(name, [c] + list(extra), children, position=(x, y, z), active=active)


def text(name, value, x, y, w, h, size=24, color=(1, 1, 1, 1), align=4, shadow=True):
    """A label at world point (x, y), w x h world units. With `shadow` the object's own text is
    the dark drop shadow and its child "Shadow" carries the bright text, drawn over it."""
    if not shadow:
        return obj(name, [rect(x * U, y * U, w * U, h * U),
                          comp("Text", text=value, fontSize=size, color=list(color), alignment=align)])
    front = obj("Shadow", [rect(-2, 2, w * U, h * U),
                           comp("Text", text=value, fontSize=size, color=list(color), alignment=align)])
    return obj(name, [rect(x * U + 1, y * U - 1, w * U, h * U),
                      comp("Text", text=value, fontSize=size, color=[0, 0, 0, 0.55], alignment=align)], [front])


def blocker(name, order, z, color=(0.03, 0.04, 0.1, 0.93)):
    """A dim cover over the board that takes the taps on it, so they are no misses."""
    return sprite(name, "", 0, COVER_Y, 30, COVER_H, z=z, color=color, order=order,
                  extra=[comp("BoxCollider", size=[30, COVER_H, 0.2])])


def wide_button(name, caption, x, y, picture, scripts, order, z, w=3.4, h=0.85, size=24):
    """A picture button with a caption; its collider covers the picture."""
    return sprite(name, picture, x, y, w, h, z=z, order=order,
                  extra=[comp("BoxCollider", size=[w, h, 0.2])] + list(scripts),
                  children=[text("Label", caption, x, y + 0.03, w, h, size=size, color=(0.12, 0.1, 0.14, 1), shadow=False)])


def round_button(name, picture, x, y, d, scripts, order, z):
    return sprite(name, picture, x, y, d, d, z=z, order=order,
                  extra=[comp("CircleCollider2D", radius=d / 2)] + list(scripts))


def function_button(target, op, delay=0.0, click=True, effect=True):
    c = comp("HOGButtonFunction", functionTarget=target, functionName=op, functionDelay=delay, clickEffect=effect)
    if click:
        c.update(CLICK)
    return c


def load_button(level):
    return comp("HOGbuttonLoadLevel", levelName=level, delay=0.4, **CLICK)


def template(name, picture, single, plural):
    clips = [clip("Intro", 0.25), clip("Hint", 1.2), clip("Find", 0.35), clip("Icon", 0.1)]
    hidden = comp("HOGhiddenObject", objectName=single, nameArticle="A", namePlural=plural,
                  animationIntro=clips[0], animationHint=clips[1], animationFind=clips[2], animationIcon=clips[3])
    return obj(name, [comp("SpriteRenderer", sprite=picture, size=[0.92, 0.92], sortingOrder=0),
                      comp("Animation", clips=clips), hidden, comp("HOGClipFlash", blinksPerSecond=3)])


def templates(name):
    return [template(*p) for p in PICTURES]


def top_bar():
    y = TOP_BAR_Y
    base = obj("Base", children=[
        round_button("OptionsButton", "hog_gear", -6.1, 0, 0.86, [function_button(GC, "ToggleOptions")], order=-4, z=-2),
        sprite("Magnifier", "hog_glass", -4.85, 0, 0.84, 0.84, order=-4),
        # Where the icons of the pictures to find line up, one step apart.
        obj("GlassIcon", position=(-3.85, 0, -0.5)),
        text("FindObjectText", "", 0.3, y, 6.4, 0.9, size=34, color=(1, 0.88, 0.3, 1)),
        sprite("TimerClock", "hog_clock", 4.1, 0, 0.86, 0.86, order=-4,
               extra=[comp("HOGAnimateColors", colorList=[[1, 1, 1, 1], [1, 0.25, 0.2, 1]], changeTime=0.25,
                           changeSpeed=12, isPaused=True)]),
        text("TimerText", "30", 5.75, y, 2.4, 0.9, size=36, align=3),
    ])
    return obj("TopBar", [comp("Animation", clips=[INTRO, OUTRO])], [
        sprite("Bar", "", 0, 0, 30, 1.1, z=1, color=(0.05, 0.07, 0.16, 0.85), order=-5),
        sprite("Edge", "", 0, -0.57, 30, 0.05, z=1, color=(1, 0.82, 0.3, 0.8), order=-5),
        base,
    ], position=(0, y, 0))


def score_bar():
    x, y = 0, -3.55
    panel = sprite("Panel", "hog_panel", x, y, 7.2, 1.7, z=-3, order=10, extra=[comp("BoxCollider", size=[7.2, 1.7, 0.2])])
    base = obj("Base", children=[
        text("RoundCaption", "TIME BONUS", x - 1.8, y + 0.45, 3.2, 0.5, size=18, color=(0.75, 0.85, 1, 1)),
        text("RoundScore", "", x - 1.8, y - 0.2, 3.2, 0.8, size=36, color=(0.5, 1, 0.45, 1)),
        text("TotalCaption", "SCORE", x + 1.8, y + 0.45, 3.2, 0.5, size=18, color=(0.75, 0.85, 1, 1)),
        text("TotalScore", "0", x + 1.8, y - 0.2, 3.2, 0.8, size=36, color=(1, 0.88, 0.3, 1)),
    ])
    return obj("ScoreBar", [comp("Animation", clips=[INTRO, clip("Outro", 0.3, end="Hide")]), comp("HOGScreen")],
               [panel, base])


def start_screen():
    return obj("StartScreen", [comp("HOGScreen")], [
        blocker("Cover", 20, Z_START),
        sprite("Panel", "hog_panel", 0, -0.4, 8.4, 5.4, z=-5, order=21),
        text("Title", "PICTURE HUNT", 0, 1.45, 8, 1.1, size=48, color=(1, 0.85, 0.25, 1)),
        text("Info", "Find every copy of the pictures shown at the top, hidden among the others. "
                     "A wrong tap costs a second; every second left scores points.",
             0, 0.1, 7.2, 1.5, size=20, color=(0.9, 0.93, 1, 1)),
        wide_button("StartButton", "START", 0, -1.75, "button_green",
                    [function_button(GC, "StartTimer", delay=0.15),
                     function_button("Canvas/StartScreen", "Hide", delay=0.15, click=False, effect=False)],
                    order=22, z=Z_START - 0.5),
    ])


def options_screen():
    return obj("Options", [comp("Animation", clips=[clip("Intro", 0.25), clip("Outro", 0.25)])], [
        blocker("Cover", 30, Z_OPTIONS),
        sprite("Panel", "hog_panel", 0, -0.4, 7.2, 5.6, z=-5, order=31),
        text("Title", "PAUSED", 0, 1.6, 6, 1, size=44, color=(1, 0.85, 0.25, 1)),
        text("MusicLabel", "MUSIC", -0.8, 0.35, 2.4, 0.8, size=28, align=5),
        round_button("MusicButton", "hog_music_on", 1.2, 0.35, 1.1,
                     [comp("HOGtoggleSound", soundObject="Music", playerPref="MusicVolume",
                           sprites=["hog_music_off", "hog_music_on"], **CLICK)], order=32, z=Z_OPTIONS - 0.5),
        wide_button("ResumeButton", "RESUME", 0, -0.95, "button_green", [function_button(GC, "ToggleOptions")], order=32,
                    z=Z_OPTIONS - 0.5),
        wide_button("MenuButton", "MAIN MENU", 0, -2.1, "button_red", [load_button("MainMenu")], order=32, z=Z_OPTIONS - 0.5),
    ], position=(0, 0, 0))


def time_up_screen():
    return obj("TimeUp", children=[
        sprite("Banner", "button_red", 0, 2.75, 6.4, 1.2, z=-7, order=60),
        text("Label", "TIME'S UP!", 0, 2.78, 6, 1.1, size=44),
    ])


def game_over_screen():
    return obj("GameOver", children=[
        blocker("Cover", 50, Z_OVER),
        sprite("Panel", "hog_panel", 0, -0.7, 7.6, 4.6, z=-5, order=51),
        text("Caption", "FINAL SCORE", 0, 0.85, 6, 0.7, size=28, color=(0.75, 0.85, 1, 1)),
        obj("Base", children=[text("TotalScore", "0", 0, -0.05, 6, 1.2, size=64, color=(1, 0.88, 0.3, 1))]),
        wide_button("PlayAgainButton", "PLAY AGAIN", -1.75, -1.95, "button_green", [load_button("PictureGame")],
                    order=52, z=Z_OVER - 0.5, w=3.2),
        wide_button("MenuButton", "MENU", 1.75, -1.95, "button_blue", [load_button("MainMenu")], order=52, z=Z_OVER - 0.5, w=3.2),
    ])


def controller():
    fields = dict(
        objectList=["$" + p[0] for p in PICTURES],
        edgeTop="Area/Top", edgeBottom="Area/Bottom", edgeLeft="Area/Left", edgeRight="Area/Right",
        objectGap=1.0, gapChange=0.05, gapMinimum=0.5, objectClickRadius=0.55,
        hiddenObjectsRange=[1, 4], showIconsOnTop=True, iconsGap=1.0,
        topBar="Canvas/TopBar", scoreBar="Canvas/ScoreBar", optionsScreen="Canvas/Options",
        timeUpScreen="Canvas/TimeUp", gameOverScreen="Canvas/GameOver",
        timeLeft=30, timeChange=5, timeLoss=1, hintTime=5, timeBonus=100, timeBonusChange=100,
        victoryMessage=["WELL DONE!", "GREAT!", "SUPERB!", "SHARP EYES!"], nextRoundDelay=3,
        audioFind="coin", audioError="wrong", audioWin="complete", audioTimeup="fail", audioHint="indicator",
        objectFallSpeedX=[-3, 3], objectFallSpeedY=[2, 6], objectRotateSpeed=[-240, 240],
        screenIntroAnimation=INTRO, screenOutroAnimation=OUTRO,
    )
    shake = comp("HOGShakeTarget", strength=[0.14, 0.14, 0], decay=0.85, shakeTime=0.4,
                 shakeTarget="Canvas/TopBar/Base/TimerClock")
    return obj(GC, [comp("HOGGameController", **fields), shake, comp("AudioSource")], tag=GC)


def aspect(w, h, width_units, size=5):
    """A screen shape's record: the camera's half height and the background's size, which
    covers the screen (its height twice the camera's size, its width that times the shape)."""
    return {"aspect": [w, h], "cameraSize": size, "backgroundScale": [width_units, round(2 * size, 2)],
            "topBarPosition": [0, TOP_BAR_Y]}


# The shapes the game is fitted to, tallest first: tablets and old desktops (5:4, 4:3, where the
# camera widens its view so the board's outer columns stay on the screen), laptops and desktops
# (3:2 to 16:9), phones held sideways (18:9 to 21:9, 844 x 390 and 2340 x 1080 by their own
# numbers, which round to their own shapes) and wide desktops (64:27, 43:18).
# Everything else shows at the camera's own size.
SHAPES = [aspect(5, 4, 14.5, 5.8), aspect(4, 3, 14.4, 5.4), aspect(3, 2, 15.1), aspect(16, 10, 16.1),
          aspect(5, 3, 16.7), aspect(16, 9, 17.8), aspect(18, 9, 20.0), aspect(37, 18, 20.6),
          aspect(844, 390, 21.7), aspect(2340, 1080, 21.7), aspect(20, 9, 22.3), aspect(21, 9, 23.4),
          aspect(64, 27, 23.8), aspect(43, 18, 23.9)]


def scene(name):
    fitting = comp("HOGAspectRatios", backgroundObject="Background", topBarObject="Canvas/TopBar",
                   customAspect=SHAPES)
    return [
        camera(position=(0, 0, -10), rotation=(0, 0, 0), ortho=True, size=5, background=(0.08, 0.1, 0.18, 1),
               extra=[fitting]),
        sound("Music", "picture_music", loop=True, play=True, volume=1.0),
        obj("BackKey", [comp("BackKey", scene="MainMenu")]),  # back: the main menu
        controller(),
        obj("Background", [comp("SpriteRenderer", sprite="hog_background1", size=[1, 1], sortingOrder=-10)],
            position=(0, 0, 5), scale=(17.8, 10, 1)),
        sprite("BoardFrame", "hog_panel", 0, -0.55, 14.3, 8.8, z=4, color=(1, 1, 1, 0.4), order=-9),
        # A tap behind the board's pictures that finds nothing costs time.
        obj("MissArea", [comp("BoxCollider", size=[30, COVER_H, 0.2]),
                         function_button(GC, "Error", click=False, effect=False) | {"soundClick": "wrong", "soundSource": GC},
                         comp("HOGMissMark", plate="Canvas/MissMark", mark="Canvas/MissMark/Text")],
            position=(0, COVER_Y, 2)),
        obj("Area", children=[
            obj("Top", position=(0, TOP, 0)),
            obj("Bottom", position=(0, BOTTOM, 0)),
            obj("Left", position=(LEFT, 0, 0)),
            obj("Right", position=(RIGHT, 0, 0)),
        ]),
        # The labels sit on world sprites (the buttons' texts, the clock's readout): the canvas keeps
        # its units in the camera's world, so they stay on them when the camera is fitted.
        obj("Canvas", [comp("Canvas", followCamera="Main Camera", followSize=5)], [
            top_bar(), score_bar(), start_screen(), options_screen(), time_up_screen(), game_over_screen(),
            # The time a miss costs, shown at the tap (HOGMissMark places it).
            obj("MissMark", [comp("UiRect", anchor=[0, 0], anchoredPosition=[80, 40], sizeDelta=[120, 56]),
                             comp("Image", sprite="panel", color=[0.1, 0.05, 0.08, 0.85], raycastTarget=False)], [
                obj("Text", [comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                             comp("Text", text="-1 s", fontSize=38, color=[1, 0.35, 0.3, 1], raycastTarget=False)])]),
        ]),
    ]
