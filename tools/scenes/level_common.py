"""The shell every level scene shares: the level controller with its HUD, the pause, objective,
tutorial, complete and failed dialogs, the named sounds and outcome images, the wait image, the
loading screen, the follow camera and the character roster.

    level_scene(n, *, title, objective, level_time, characters, ragdolls, world,
                targets=(), controls=(), hud=(), total_hints=1, follow=None,
                background=(0.55, 0.75, 0.95, 1), tutorial=None, camera_extra=(),
                character_root="Characters", before_controller=(), world_buttons=(),
                character_tag=None, follow_camera=True, parking_parent=None) -> list of scene objects

    n            the level number (1 to 10); shown in the title bar.
    title        short name of the level, e.g. "Park Run".
    objective    the objective dialog's text (a list of lines or one text).
    level_time   seconds on the clock (GameplayScript.LevelTime).
    characters   four scene objects, character 1 to 4 in order (runners or vehicles). Each one's
                 first child is shown when the run starts and hidden at the finish or on a hit;
                 the follow camera follows it, so put it where the camera should look.
    ragdolls     four scene objects, shown in place of the character after a hit (inactive).
    world        every other 3D object of the level (track, props, obstacles, pits, finish,
                 hidden objects); use fall_script() for pits and deadly obstacles.
    targets      the hidden-object list, as (name, sprite, colour) with name "One" .. "Ten";
                 GameplayScript.Target_No_Of_Object is len(targets) - 1. Empty: no list.
    controls     UI objects of the in-play controls (lane buttons, pedals, a wheel); put under
                 the canvas, hidden until the objective dialog's OK and at the outcome.
    hud          other UI objects under the canvas, always shown (labels, prompts).
    total_hints  hints granted each time the level starts (the video button adds more).
    follow       FollowCamera fields (distance, height, damping) or None for the defaults here.
    background   the sky colour.
    tutorial     three lines of text for the tutorial panels (shown on level 1 only).
    camera_extra more components of the camera object.
    character_root  name of the roster object holding the characters.
    world_buttons   paths of world objects shown and hidden with the in-play buttons (inactive in
                 the file, they appear when the run starts: a cart that must not roll before it).
    before_controller  scene objects placed before the controller (they start before it).
    character_tag  tag of the roster object (the driving levels tag it "Cars" for the vehicle choice).
    follow_camera  False leaves the FollowCamera off the camera (a level bringing its own camera
                 script in camera_extra).
    parking_parent path of the parent of the parking bays (GameplayScript.parkingPosParent).

Paths other scripts may point at: "Canvas/HUD/Reward" (the score, RewardText), "Canvas/HUD/Found"
(found counter), "Canvas/HUD/Time", "Canvas/ScorePopUp" (wrong tap), "Canvas/AddScoreText"
(find), "CashPopUp" and "CashPopUp/Cash" (obstacle penalty pop-up and its cash label; the pop-up is
a canvas of its own so that CashDeductionScript finds it by name), "Sounds/PlayerHit",
"Sounds/GirlHit", "Sounds/MetalHit", "Sounds/Swipe", "Sounds/Jump", "Sounds/Turn", "Sounds/Coin".
"""
from scenelib import *

CONTROLLER = "GameController"
PAUSE = "PauseMenu"
OBJECTIVE = "Objective"
LOADING = "LoadingScreen"
CANVAS = "Canvas/"

ROSTER = "Characters"
RAGDOLLS = "Ragdolls"

GOLD = (1, 0.85, 0.25, 1)
WHITE = (1, 1, 1, 1)
DARK = (0.08, 0.1, 0.18, 0.92)


def ragdoll_paths():
    return [RAGDOLLS + "/" + "Ragdoll%d" % n for n in range(1, 5)]


def fall_script():
    """The PlayerFallenScript of a pit or a deadly obstacle, with the shell's ragdolls and sounds."""
    return comp("PlayerFallenScript", Ragdoll=ragdoll_paths(), PlayerHit="Sounds/PlayerHit",
                GirlHitSound="Sounds/GirlHit", MetalHit="Sounds/MetalHit")


def blob_shadow(width, length, ground=0.0, rest=0.0):
    """The soft shadow on the ground under a runner, vehicle or obstacle: `width` along the
    object's x and `length` along its z in metres, on the ground at height `ground`, the object's
    origin `rest` above it when it stands there."""
    extra = {}
    if ground:
        extra["ground"] = ground
    if rest:
        extra["rest"] = rest
    return comp("BlobShadow", size=[width, length], **extra)


def _no_raycast(o):
    """A label that never takes a press meant for the world behind it."""
    for c in o["components"]:
        if c["type"] in ("Text", "Image"):
            c["raycastTarget"] = False
    return o


def _popping(o):
    """A label that pops and rises each time it is shown."""
    o["components"].append(comp("PopAndRise"))
    return o


def _loading_first(target, op):
    """Bindings of a button that leaves the level: the loading screen goes up, then the action.
    The loading screen's show freezes time, and every leaving action sets it back to 1."""
    return [{"target": LOADING, "op": "ShowPauseDailog"}, {"target": target, "op": op}]


def leave_button(name, text, target, op, x, y, w=200, h=56, sprite="button_gold", size=24):
    b = button(name, text, target, op, x=x, y=y, w=w, h=h, sprite=sprite, size=size)
    for c in b["components"]:
        if c["type"] == "Button":
            c["onClick"] = _loading_first(target, op)
    return b


def _pause_button():
    """The in-level pause button: the level controller counts the press ("AdCallNo", a video on
    every other one) and the pause dialog opens, freezing the game. The second offer finds the
    video of the first one already showing, so a press shows one video at most."""
    b = button("PauseBtn", "II", CONTROLLER, "pausebuttonclicked", x=440, y=195, w=60, h=52, size=26,
               sprite="button_blue")
    for c in b["components"]:
        if c["type"] == "Button":
            c["onClick"].append({"target": PAUSE, "op": "PauseButtonClicked"})
    return b


def dialog_box(name, title, children, title_color=GOLD, w=520, h=330, active=False, components=()):
    box = panel("Box", [label("Title", title, 0, h / 2 - 42, w - 40, 56, size=34, color=title_color)] + list(children),
                color=(0.14, 0.18, 0.32, 0.97), w=w, h=h, sprite="panel")
    o = panel(name, [box], color=(0, 0, 0, 0.55), stretch=True, active=active)
    # In play the arrow keys steer; a dialog's buttons take them.
    o["components"] += [comp("KeyNavigation")] + list(components)
    return o


def _top_left(objects):
    """The objects anchored together at the top left corner (their places on the 960 x 540
    reference kept), so the target list stays in one piece on a taller screen."""
    for o in objects:
        for c in o["components"]:
            if c["type"] == "UiRect" and c.get("anchor") == [0.5, 0.5]:
                x, y = c["anchoredPosition"]
                c["anchor"] = [0, 1]
                c["anchoredPosition"] = [x + 480, y - 270]
    return objects


def _hud(n, title, targets):
    """The top bar: level, time with its bar, score, found counter, hints; the list of targets."""
    kids = [
        # Across the whole top, dark enough that nothing of the sky shows through the texts.
        obj("TopBar", [comp("UiRect", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, 0],
                            sizeDelta=[0, 48]), comp("Image", color=[0.05, 0.07, 0.14, 0.92], raycastTarget=False)]),
        label("LevelName", "Level %d  %s" % (n, title), -330, 248, 290, 40, size=22, color=GOLD, align=3),
        label("TimeCaption", "Time", -95, 248, 70, 40, size=20, color=(0.8, 0.85, 1, 1)),
        label("Time", "0 : 00", -25, 248, 90, 40, size=24),
        label("ScoreCaption", "Score", 70, 248, 80, 40, size=20, color=(0.8, 0.85, 1, 1)),
        label("Reward", "0", 160, 248, 90, 40, size=24, color=GOLD, align=3),
        label("HintsCaption", "Hints", 300, 248, 70, 40, size=20, color=(0.8, 0.85, 1, 1)),
        label("Hints", "0", 350, 248, 40, 40, size=24, align=3),
    ]
    if targets:
        entries = []
        for i, (name, sprite, col) in enumerate(targets):
            # The tick is the entry's first child: GetObjectScript shows it when the target is found.
            entries.append(image(name, sprite, -440 + 0, 170 - 44 * i, 40, 40, color=col, target=False, children=[
                image("Tick", "tick", 14, -10, 30, 30, target=False, active=False)]))
        kids += _top_left([
            _no_raycast(panel("ListBack", [], color=(0.05, 0.07, 0.14, 0.8), x=-440, y=170 - 22 * (len(targets) - 1),
                              w=56, h=44 * len(targets) + 10)),
            # The counter on a dark plate of its own, readable over a bright sky or track.
            _no_raycast(panel("FoundBack", [], color=(0.05, 0.07, 0.14, 0.85), x=-405, y=207, w=136, h=30)),
            label("FoundCaption", "Found", -432, 207, 70, 26, size=18, color=(0.8, 0.85, 1, 1)),
            label("Found", "0/%d" % len(targets), -360, 207, 70, 26, size=22, color=GOLD, align=3),
        ] + entries)
    else:
        kids.append(label("Found", "", -375, 214, 70, 30, size=22, active=False))
    return obj("HUD", [rect(stretch=True)], kids)


def _time_bar(level_time):
    return panel("Timebar", [image("Fill", None, 0, 0, 180, 8, color=(0.35, 0.9, 0.45, 1), target=False)],
                 color=(0, 0, 0, 0.5), x=-25, y=226, w=190, h=12)


def _objective(n, title, objective):
    lines = objective if isinstance(objective, (list, tuple)) else [objective]
    texts = [label("Line%d" % i, t, 0, 40 - 38 * i, 460, 36, size=22) for i, t in enumerate(lines)]
    return dialog_box("Objective", "Level %d: %s" % (n, title), texts + [
        button("OkButton", "OK", OBJECTIVE, "OkButtonClicked", x=0, y=-115, w=180, sprite="button_green"),
    ], active=True, h=340)


def _tutorial(lines):
    panels = []
    for i, (name, text) in enumerate(zip(["Tutorial", "Tutorial2", "Tutorial3"], lines)):
        panels.append(panel(name, [
            label("Step", "How to play  %d/3" % (i + 1), 0, 38, 520, 40, size=22, color=GOLD),
            label("Text", text, 0, -8, 540, 40, size=24),
        ], color=(0.08, 0.12, 0.25, 0.9), x=0, y=-150, w=580, h=120, sprite="panel", active=False))
    panels.append(button("Skip", "Skip", OBJECTIVE, "skipBtnClicked", x=380, y=-150, w=140, h=50, active=False,
                         sprite="button_blue"))
    return panels


def level_scene(n, *, title, objective, level_time, characters, ragdolls, world, targets=(), controls=(), hud=(),
                total_hints=1, follow=None, background=(0.55, 0.75, 0.95, 1), tutorial=None, camera_extra=(),
                character_root=ROSTER, before_controller=(), world_buttons=(), character_tag=None,
                follow_camera=True, parking_parent=None):
    roster = [character_root + "/" + c["name"] for c in characters]
    follow = {**dict(distance=7.5, height=3.6, damping=7.0), **(follow or {})}
    tutorial = tutorial or ["Swipe left or right to change lanes.", "Swipe up to jump over gaps and hurdles.",
                            "Tap the hidden objects on the list to pick them up."]
    control_names = [c["name"] for c in controls]
    game_buttons = [CANVAS + "PauseBtn", CANVAS + "VideoBtn"] + [CANVAS + "Controls/" + c for c in control_names] + list(world_buttons)

    ui = canvas(children=[
        _hud(n, title, list(targets)),
        _time_bar(level_time),
        obj("Controls", [rect(stretch=True)], list(controls)),
        _pause_button(),
        button("VideoBtn", "+Hint", CONTROLLER, "VideoButtonClicked", x=440, y=115, w=60, h=52, size=16,
               sprite="button_green"),
        _no_raycast(label("ScorePopUp", "Wrong object!", 0, 120, 360, 50, size=32, color=(1, 0.35, 0.3, 1),
                          active=False)),
        _popping(_no_raycast(label("AddScoreText", "+100 Cash", 0, 120, 360, 50, size=34, color=GOLD, active=False))),
    ] + list(hud) + [
        # The outcome images: the controller switches the image on at the outcome, off before the dialog.
        obj("CompleteImage", [rect(0, 40, 420, 150), comp("Image", sprite="level_complete", color=[1, 1, 1, 1],
                                                            enabled=False, raycastTarget=False)]),
        obj("FailedImage", [rect(0, 40, 420, 150), comp("Image", sprite="level_failed", color=[1, 1, 1, 1],
                                                          enabled=False, raycastTarget=False)]),
        panel("WaitImg", [image("Board", "loading", 0, 0, 480, 270, target=False),
                          label("Text", "Please wait", 0, -100, 300, 36, size=24)],
              color=(0, 0, 0, 0.45), stretch=True, active=False),
        _objective(n, title, objective),
    ] + _tutorial(tutorial) + [
        dialog_box("PauseDialog", "Paused", [
            button("ResumeButton", "Resume", PAUSE, "ResumeButtonClicked", x=0, y=40, w=240, sprite="button_green"),
            leave_button("RestartButton", "Restart", PAUSE, "RestartButtonClicked", 0, -30, w=240),
            leave_button("HomeButton", "Home", PAUSE, "HomeButtonClicked", 0, -100, w=240, sprite="button_red"),
        ]),
        dialog_box("GameCompleteDialog", "Level Complete!", [
            label("RewardCaption", "Score", -60, 30, 160, 44, size=26, color=(0.8, 0.85, 1, 1)),
            label("Reward", "0", 60, 30, 160, 44, size=34, color=GOLD, align=3),
            leave_button("NextButton", "Next", "Canvas/GameCompleteDialog", "NextButtonClicked", 110, -90,
                         sprite="button_green"),
            leave_button("HomeButton", "Home", "Canvas/GameCompleteDialog", "HomeButtonClicked", -110, -90),
        ], components=[comp("GameCompleteScript", Reward="Canvas/GameCompleteDialog/Box/Reward")]),
        dialog_box("GameFailDialog", "Level Failed", [
            label("RewardCaption", "Score", -60, 30, 160, 44, size=26, color=(0.8, 0.85, 1, 1)),
            label("Reward", "0", 60, 30, 160, 44, size=34, color=GOLD, align=3),
            leave_button("RestartButton", "Restart", "Canvas/GameFailDialog", "RestartButtonClicked", 110, -90,
                         sprite="button_green"),
            leave_button("HomeButton", "Home", "Canvas/GameFailDialog", "HomeButtonClicked", -110, -90),
        ], title_color=(1, 0.45, 0.4, 1), components=[comp("GameFailScript", Reward="Canvas/GameFailDialog/Box/Reward")]),
        # Up for the frame between a leaving press and the next scene.
        panel("Loading", [], sprite="loading", color=(1, 1, 1, 1), stretch=True, active=False),
    ], order=1, keys=False)

    cash_popup = obj("CashPopUp", [comp("Canvas", sortOrder=2)], [
        panel("Box", [
            label("Penalty", "-100 Cash", 0, 14, 260, 40, size=30, color=(1, 0.4, 0.35, 1)),
            # The caption ends and the amount begins either side of a gap at the middle.
            label("Cash", "0", 75, -18, 140, 30, size=22, color=GOLD, align=3),
            label("CashCaption", "Cash:", -55, -18, 100, 30, size=22, align=5),
        ], color=(0.1, 0.05, 0.05, 0.8), x=0, y=60, w=300, h=90, sprite="panel"),
    ])

    controller = obj(CONTROLLER, [comp(
        "GameplayScript", LevelTime=float(level_time), Target_No_Of_Object=max(len(targets) - 1, 0),
        TotalHints=total_hints, GameButtons=game_buttons, TimeText=CANVAS + "HUD/Time", Timebar=CANVAS + "Timebar",
        RewardText=CANVAS + "HUD/Reward", Hints=CANVAS + "HUD/Hints", FoundObjectText=CANVAS + "HUD/Found",
        VideoBtn=CANVAS + "VideoBtn", GameCompleteDialog=CANVAS + "GameCompleteDialog",
        GameFailDialog=CANVAS + "GameFailDialog", pausedialouge=CANVAS + "PauseDialog", waitImg=CANVAS + "WaitImg",
        MoveTouch=CANVAS + "Controls", TurnAndLookAround=CANVAS + "HUD")], tag="GameController")
    if parking_parent:
        controller["components"][0]["parkingPosParent"] = parking_parent

    cam = obj("Main Camera", [comp("Camera", background=list(background))]
              + ([comp("FollowCamera", **follow)] if follow_camera else []) + [comp("CameraShake")] + list(camera_extra), tag="MainCamera", position=(-37.167, 4, -8), rotation=(18, 0, 0))

    return [
        cam,
        sound("GPSound", "level_music", loop=True, play=True, volume=0.7),
        sound("LevelCompleteSound", "complete"),
        sound("LevelFailsound", "fail"),
        sound("buttonclick", "click"),
        obj("Sounds", [], [sound("PlayerHit", "hit"), sound("GirlHit", "girl_hit"), sound("MetalHit", "metal_hit"),
                           sound("Swipe", "click", volume=0.5), sound("Jump", "coin", volume=0.5),
                           sound("Turn", "click", volume=0.4), sound("Coin", "coin")]),
        obj("Sun", [comp("MeshRenderer", shape="sphere", color=[1, 0.95, 0.6, 1], lit=False)], position=(-10, 60, 260),
            scale=(14, 14, 14)),
        # Start order: the objective dialog first, so that the controller's camera target stands.
        obj(OBJECTIVE, [comp("ObjectiveDialogScript", player=roster[0], ObjectiveDialog=CANVAS + "Objective",
                             Tutorial=CANVAS + "Tutorial", Tutorial2=CANVAS + "Tutorial2",
                             Tutorial3=CANVAS + "Tutorial3", skipBtn=CANVAS + "Skip")]),
    ] + list(before_controller) + [
        controller,
        obj(PAUSE, [comp("PauseMenuScript", PauseDialog=CANVAS + "PauseDialog")]),
        # Back: resumes from the pause dialog, and pauses a running level as the pause button does.
        obj("BackKey", [comp("BackKey", buttons=[CANVAS + "PauseDialog/Box/ResumeButton", CANVAS + "PauseBtn"])]),
        # Shows the loading screen; only ever asked to by the buttons that leave the level.
        obj(LOADING, [comp("PauseMenuScript", PauseDialog=CANVAS + "Loading")]),
        obj(character_root, [comp("MyVehicleMenager", characters=roster)], list(characters), tag=character_tag),
        obj(RAGDOLLS, [], list(ragdolls)),
    ] + list(world) + [ui, cash_popup]
