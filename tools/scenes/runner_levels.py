"""The lane-runner levels 1, 2, 3, 5, 6, 8 and 9.

A runner level is a straight course along +z with three lanes at x = -40.167, -37.167 and
-34.167. The selected runner moves forward at 10 units per second once the objective dialog is
confirmed; swipes (or keys, or on-screen buttons) change lanes and jump. Along the course: pits
(gaps in the ground with a fall volume), deadly barriers, cones that cost 100 cash when knocked
over, hidden objects to tap beside the track, decoys that count as wrong taps, and the finish arch.

LAYOUTS holds each level's course as data; tools/scenes/runner_replays.py reads the same data to
write the e2e replays that play each level through.
"""
from scenelib import *
from level_common import level_scene, fall_script, ragdoll_paths, blob_shadow
from roster import CHARACTERS

LANES = [-40.167, -37.167, -34.167]  # left, centre, right
CENTRE_X = LANES[1]
RUN_SPEED = 10.0
LEFT_SIDE_X = -44.2   # hidden objects stand on crates beside the track
RIGHT_SIDE_X = -30.1

TARGET_NAMES = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"]
# The 3D look of each target matches its picture on the list.
TARGET_LOOKS = [
    ("object1", (0.95, 0.3, 0.3, 1), "sphere", (0.8, 0.8, 0.8)),
    ("object2", (0.3, 0.6, 0.95, 1), "box", (0.75, 0.75, 0.75)),
    ("object3", (0.35, 0.85, 0.35, 1), "cylinder", (0.9, 0.12, 0.9)),
    ("object4", (0.95, 0.8, 0.2, 1), "cylinder", (0.85, 0.2, 0.85)),
    ("object5", (0.7, 0.4, 0.9, 1), "sphere", (0.8, 0.8, 0.8)),
    ("object6", (0.95, 0.55, 0.2, 1), "box", (0.75, 0.75, 0.75)),
    ("object7", (0.2, 0.85, 0.8, 1), "cylinder", (0.9, 0.12, 0.9)),
    ("object8", (0.9, 0.45, 0.7, 1), "cylinder", (0.85, 0.2, 0.85)),
]

# Shirt (the garage's colour of the character), trousers, hair, extra.
CHARACTER_LOOKS = [(colour,) + look for (_, colour), look in zip(CHARACTERS, [
    ((0.2, 0.3, 0.7, 1), (0.25, 0.15, 0.08, 1), None),
    ((0.25, 0.25, 0.3, 1), (0.1, 0.1, 0.1, 1), "cap"),
    ((0.35, 0.2, 0.5, 1), (0.95, 0.75, 0.3, 1), "ponytail"),
    ((0.15, 0.3, 0.35, 1), (0.55, 0.25, 0.1, 1), "band"),
])]
SKIN = (0.98, 0.8, 0.64, 1)

# Each level's course. z values are distances from the start line. Lanes: 0 left, 1 centre, 2 right.
#   pits:     (z of the gap's start, gap length)
#   barriers: (z, [blocked lanes])  deadly on contact
#   cones:    (z, lane)             100 cash on contact
#   targets:  (z, side)             side -1 left of the track, +1 right
#   decoys:   (z, side)
#   bars:     (z)                   a low bar across every lane: slide under it (level 5)
LAYOUTS = {
    1: dict(title="Park Run", length=260, time=45, theme="park",
            pits=[(150, 3.5)],
            barriers=[(70, [1]), (205, [0, 1])],
            cones=[(110, 2), (235, 0)],
            targets=[(40, -1), (95, 1), (130, -1), (180, 1)],
            decoys=[(60, 1), (120, 1), (170, -1)]),
    2: dict(title="River Side", length=320, time=46, theme="river",
            pits=[(120, 3.5), (240, 4.0)],
            barriers=[(60, [0]), (90, [1, 2]), (180, [0, 1]), (280, [1])],
            cones=[(150, 1), (210, 2), (300, 0)],
            targets=[(45, 1), (105, -1), (160, 1), (200, -1), (265, 1)],
            decoys=[(75, -1), (140, 1), (225, -1)]),
    3: dict(title="Old Town", length=380, time=48, theme="town",
            pits=[(100, 4.0), (200, 4.0), (320, 4.5)],
            barriers=[(50, [1]), (75, [0, 2]), (140, [1, 2]), (170, [0]), (250, [0, 1]), (290, [1, 2]), (355, [0])],
            cones=[(125, 0), (230, 2), (270, 0), (345, 2)],
            targets=[(40, -1), (90, 1), (150, -1), (215, 1), (280, -1)],
            decoys=[(65, 1), (120, -1), (190, 1), (240, -1), (305, 1)]),
    5: dict(title="Slide Street", length=420, time=48, theme="street",
            pits=[],
            barriers=[(60, [1]), (110, [0, 1]), (170, [1, 2]), (230, [0]), (300, [1, 2]), (360, [0, 1])],
            bars=[(140,), (260,), (330,)],
            cones=[(90, 2), (200, 0), (280, 0), (390, 2)],
            targets=[(45, 1), (100, -1), (160, 1), (215, -1), (275, 1), (345, -1)],
            decoys=[(75, -1), (130, 1), (185, -1), (250, 1), (320, -1)]),
    6: dict(title="Rail Yard", length=460, time=50, theme="yard", start=-800.0, jumps=[239.07],
            pits=[(90, 4.0), (170, 4.0), (320, 4.5), (400, 4.5)],
            barriers=[(50, [0, 1]), (130, [1]), (200, [0]), (280, [1, 2]), (350, [0, 1]), (430, [2])],
            cones=[(115, 2), (215, 1), (300, 0), (375, 2)],
            targets=[(40, -1), (105, 1), (150, -1), (210, 1), (290, -1), (360, 1)],
            decoys=[(70, 1), (140, 1), (185, -1), (270, -1), (335, 1), (415, -1)]),
    8: dict(title="Hill Top", length=500, time=52, theme="hill",
            pits=[(80, 4.5), (160, 4.5), (250, 4.5), (340, 5.0), (430, 5.0)],
            barriers=[(45, [1, 2]), (115, [0]), (135, [1, 2]), (200, [0, 1]), (225, [2]), (290, [0, 1]), (375, [1, 2]),
                      (460, [0])],
            cones=[(100, 1), (185, 2), (270, 0), (315, 2), (400, 0)],
            targets=[(35, 1), (95, -1), (150, 1), (210, -1), (265, 1), (330, -1), (390, 1)],
            decoys=[(60, -1), (125, 1), (180, -1), (240, 1), (300, -1), (360, 1), (445, -1)]),
    9: dict(title="Night Sprint", length=560, time=58, theme="night",
            pits=[(70, 4.5), (150, 5.0), (230, 5.0), (310, 5.0), (390, 5.5), (470, 5.5)],
            barriers=[(40, [0, 1]), (100, [1, 2]), (125, [0]), (180, [0, 1]), (205, [2]), (260, [1, 2]), (285, [0]),
                      (340, [0, 1]), (365, [2]), (420, [1, 2]), (445, [0]), (500, [0, 1]), (530, [1, 2])],
            cones=[(90, 2), (170, 0), (250, 0), (330, 2), (410, 0), (490, 2)],
            targets=[(30, 1), (85, -1), (140, 1), (195, -1), (250, 1), (300, -1), (380, 1), (455, -1)],
            decoys=[(55, -1), (115, 1), (165, -1), (220, 1), (275, -1), (350, 1), (430, -1), (515, 1)]),
}

THEMES = {
    "park": dict(sky=(0.55, 0.78, 0.98, 1), ground=(0.42, 0.68, 0.3, 1), track=(0.62, 0.5, 0.38, 1), prop="tree"),
    "river": dict(sky=(0.6, 0.8, 0.95, 1), ground=(0.3, 0.55, 0.8, 1), track=(0.55, 0.55, 0.52, 1), prop="post"),
    "town": dict(sky=(0.85, 0.75, 0.6, 1), ground=(0.6, 0.55, 0.5, 1), track=(0.45, 0.42, 0.4, 1), prop="house"),
    "street": dict(sky=(0.65, 0.8, 0.92, 1), ground=(0.5, 0.5, 0.52, 1), track=(0.3, 0.3, 0.33, 1), prop="lamp"),
    "yard": dict(sky=(0.8, 0.7, 0.55, 1), ground=(0.55, 0.45, 0.35, 1), track=(0.4, 0.36, 0.32, 1), prop="crate"),
    "hill": dict(sky=(0.6, 0.75, 0.9, 1), ground=(0.35, 0.6, 0.3, 1), track=(0.6, 0.55, 0.45, 1), prop="rock"),
    "night": dict(sky=(0.08, 0.1, 0.22, 1), ground=(0.15, 0.22, 0.2, 1), track=(0.22, 0.22, 0.28, 1), prop="lamp"),
}

CASH_LABEL = "CashPopUp/Box/Cash"


def darker(c, f=0.7):
    return (c[0] * f, c[1] * f, c[2] * f, c[3])


# ---------------------------------------------------------------------- characters

def runner_model(look, prefix=""):
    """The body parts of a runner, origin at its feet, facing +z."""
    shirt, trousers, hair, extra = look
    parts = [
        mesh(prefix + "Torso", "capsule", (0, 1.08, 0), (0.52, 0.36, 0.36), shirt),
        mesh(prefix + "Head", "sphere", (0, 1.62, 0), (0.4, 0.42, 0.4), SKIN),
        mesh(prefix + "Hair", "sphere", (0, 1.72, -0.03), (0.42, 0.26, 0.42), hair),
        mesh(prefix + "EyeL", "sphere", (-0.08, 1.64, 0.18), (0.06, 0.07, 0.04), (0.1, 0.1, 0.12, 1)),
        mesh(prefix + "EyeR", "sphere", (0.08, 1.64, 0.18), (0.06, 0.07, 0.04), (0.1, 0.1, 0.12, 1)),
        mesh(prefix + "ArmL", "capsule", (-0.33, 1.06, 0.06), (0.13, 0.3, 0.13), shirt, rotation=(-25, 0, 8)),
        mesh(prefix + "ArmR", "capsule", (0.33, 1.06, -0.06), (0.13, 0.3, 0.13), shirt, rotation=(25, 0, -8)),
        mesh(prefix + "HandL", "sphere", (-0.36, 0.78, 0.18), (0.12, 0.12, 0.12), SKIN),
        mesh(prefix + "HandR", "sphere", (0.36, 0.78, -0.18), (0.12, 0.12, 0.12), SKIN),
        mesh(prefix + "LegL", "capsule", (-0.13, 0.42, 0.1), (0.17, 0.4, 0.17), trousers, rotation=(-20, 0, 0)),
        mesh(prefix + "LegR", "capsule", (0.13, 0.42, -0.1), (0.17, 0.4, 0.17), trousers, rotation=(20, 0, 0)),
        mesh(prefix + "ShoeL", "box", (-0.13, 0.06, 0.22), (0.16, 0.12, 0.3), (0.95, 0.95, 0.95, 1)),
        mesh(prefix + "ShoeR", "box", (0.13, 0.06, -0.02), (0.16, 0.12, 0.3), (0.95, 0.95, 0.95, 1)),
    ]
    if extra == "ponytail":
        parts.append(mesh(prefix + "Ponytail", "capsule", (0, 1.58, -0.24), (0.16, 0.2, 0.16), hair, rotation=(30, 0, 0)))
    elif extra == "cap":
        parts += [mesh(prefix + "Cap", "cylinder", (0, 1.8, 0), (0.44, 0.08, 0.44), shirt),
                  mesh(prefix + "Visor", "box", (0, 1.77, 0.22), (0.3, 0.04, 0.2), darker(shirt))]
    elif extra == "band":
        parts.append(mesh(prefix + "Band", "cylinder", (0, 1.7, 0), (0.43, 0.04, 0.43), (0.95, 0.2, 0.3, 1)))
    return parts


def run_trail(extra=()):
    """The runner's first child: dust at its heels while it runs. It sits at chest height, where
    the follow camera looks."""
    return obj("Trail", list(extra), [
        mesh("Dust1", "sphere", (0, -0.95, -0.45), (0.35, 0.12, 0.35), (0.85, 0.8, 0.7, 1)),
        mesh("Dust2", "sphere", (0.1, -0.97, -0.8), (0.25, 0.08, 0.25), (0.9, 0.86, 0.78, 1)),
    ], active=False, position=(0, 1.0, 0))


def runner_character(n, scripts, z0=0.0, trail_extra=(), mass=1.0, drag=0.0, capsule=True):
    """Character n (1 to 4): tag "Player", a physics body with a capsule, the animations the
    runner scripts drive (run, jump, turns, slide, idle), and its scripts."""
    anim = comp("Animation", clips=[
        {"name": "Run", "length": 0.6, "loop": True},
        {"name": "Jump", "length": 0.9, "endEvent": "ChangeJumpAnimToRun"},
        {"name": "TurnLeft", "length": 0.43, "endEvent": "ChangeLeftAnimToRun"},
        {"name": "TurnRight", "length": 0.43, "endEvent": "ChangeRightAnimToRun"},
        {"name": "Slide", "length": 1.0, "endEvent": "ChangeSlideAnimToRun"},
        {"name": "Idle", "length": 1.2, "loop": True},
    ], playAutomatically="Idle")
    animator = comp("Animator", links=[
        {"parameter": "run", "clip": "Run"}, {"parameter": "Jump", "clip": "Jump"},
        {"parameter": "LeftTurn", "clip": "TurnLeft"}, {"parameter": "RightTurn", "clip": "TurnRight"},
        {"parameter": "Slide", "clip": "Slide"}, {"parameter": "idle", "clip": "Idle"},
    ])
    body = comp("Rigidbody", mass=mass, drag=drag, useGravity=True, freezeRotation=[True, True, True])
    collider = comp("CapsuleCollider", center=[0, 0.9, 0], radius=0.32, height=1.8)
    sounds = [obj("Footsteps", [comp("AudioSource", clip="footsteps", loop=True, volume=0.5, spatial=True)]),
              obj("Effects", [comp("AudioSource", volume=0.8, spatial=True)])]
    return obj("Runner%d" % n, list(scripts) + [body, collider, animator, anim, comp("RunnerSounds"), comp("RunnerSquash"),
                                                blob_shadow(1.0, 0.8)],
               [run_trail(trail_extra)] + runner_model(CHARACTER_LOOKS[n - 1]) + sounds,
               tag="Player", position=(CENTRE_X, 0, z0))


def ragdoll(n):
    """Character n lying where it fell."""
    return obj("Ragdoll%d" % n, [], [
        obj("Model", [], runner_model(CHARACTER_LOOKS[n - 1]), position=(0, 0.3, 0.9), rotation=(-80, 20, 0)),
        mesh("Stars", "sphere", (0, 0.5, 1.9), (0.25, 0.25, 0.25), (1, 0.9, 0.2, 1)),
    ], active=False)


# ---------------------------------------------------------------------- the course

def ground(level, z0, length, pits, theme):
    """Ground strips between the pits, lane lines, the grass on both sides, the pits' depths."""
    objs = []
    edges = [(0.0 - 12, None)]
    cuts = sorted(pits)
    start = -12.0
    segments = []
    for (pz, plen) in cuts:
        segments.append((start, pz))
        start = pz + plen
    segments.append((start, length + 30))
    for i, (a, b) in enumerate(segments):
        mid, size = (a + b) / 2, b - a
        objs.append(mesh("Track%d" % i, "box", (CENTRE_X, -0.25, z0 + mid), (9.6, 0.5, size), theme["track"],
                         extra=[comp("BoxCollider")]))
        for j, x in enumerate((CENTRE_X - 1.5, CENTRE_X + 1.5)):
            objs.append(mesh("Line%d_%d" % (i, j), "box", (x, 0.005, z0 + mid), (0.12, 0.02, size - 0.6),
                             (0.95, 0.95, 0.9, 1)))
        for j, x in enumerate((CENTRE_X - 4.9, CENTRE_X + 4.9)):
            objs.append(mesh("Kerb%d_%d" % (i, j), "box", (x, 0.08, z0 + mid), (0.3, 0.2, size), (0.9, 0.9, 0.9, 1)))
    for j, x in enumerate((CENTRE_X - 20, CENTRE_X + 20)):
        objs.append(mesh("Grass%d" % j, "box", (x, -0.35, z0 + length / 2), (30.4, 0.5, length + 90), theme["ground"]))
    for i, (pz, plen) in enumerate(cuts):
        objs.append(mesh("PitDepth%d" % i, "box", (CENTRE_X, -6, z0 + pz + plen / 2), (9.6, 0.4, plen),
                         (0.08, 0.06, 0.05, 1)))
        for j, x in enumerate((CENTRE_X - 4.9, CENTRE_X + 4.9)):
            objs.append(mesh("PitWall%d_%d" % (i, j), "box", (x, -3, z0 + pz + plen / 2), (0.3, 6, plen),
                             (0.25, 0.2, 0.18, 1)))
        for j, z in enumerate((pz + 0.15, pz + plen - 0.15)):
            objs.append(mesh("PitEdge%d_%d" % (i, j), "box", (CENTRE_X, -3.2, z0 + z), (9.6, 5.6, 0.3),
                             (0.32, 0.24, 0.18, 1) if j else (0.22, 0.17, 0.13, 1)))
        # The fall volume fills the gap up to just above the ground: running over it is a fall.
        objs.append(obj("Pit%d" % (i + 1), [comp("BoxCollider", isTrigger=True), fall_script()],
                        position=(CENTRE_X, -1.4, z0 + pz + plen / 2), scale=(9.6, 3.0, max(plen - 0.9, 0.5))))
    return objs


def side_props(z0, length, theme):
    objs = []
    kind = theme["prop"]
    for i, z in enumerate(range(-10, int(length) + 40, 18)):
        for s, x in ((-1, CENTRE_X - 8.5), (1, CENTRE_X + 8.5)):
            zz = z0 + z + (9 if s > 0 else 0)
            name = "Prop%d%s" % (i, "L" if s < 0 else "R")
            if kind == "tree":
                objs.append(obj(name, [], [
                    mesh("Trunk", "cylinder", (0, 1.2, 0), (0.5, 1.2, 0.5), (0.45, 0.3, 0.18, 1)),
                    mesh("Crown", "sphere", (0, 3.3, 0), (2.6, 2.4, 2.6), (0.2, 0.55 + 0.1 * (i % 3), 0.2, 1)),
                ], position=(x + s * (i % 2), 0, zz)))
            elif kind == "post":
                objs.append(obj(name, [], [
                    mesh("Post", "cylinder", (0, 0.8, 0), (0.25, 0.8, 0.25), (0.6, 0.45, 0.3, 1)),
                    mesh("Rail", "box", (0, 1.3, 0), (0.15, 0.15, 17.5), (0.65, 0.5, 0.32, 1)),
                    mesh("Reed", "capsule", (s * 3, 0.6, 4), (0.3, 0.8, 0.3), (0.3, 0.6, 0.25, 1)),
                ], position=(x - s * 2.5, 0, zz)))
            elif kind == "house":
                col = [(0.85, 0.7, 0.5, 1), (0.75, 0.55, 0.45, 1), (0.9, 0.85, 0.7, 1)][i % 3]
                objs.append(obj(name, [], [
                    mesh("Walls", "box", (0, 2.5, 0), (6, 5, 8), col),
                    mesh("Roof", "box", (0, 5.4, 0), (6.6, 0.8, 8.6), (0.6, 0.25, 0.2, 1)),
                    mesh("Door", "box", (-s * 3.01, 1.0, 0), (0.05, 2, 1.2), (0.35, 0.22, 0.12, 1)),
                    mesh("Window", "box", (-s * 3.01, 3.3, 2), (0.05, 1.2, 1.4), (0.6, 0.8, 0.95, 1)),
                ], position=(x + s * 2.5, 0, zz)))
            elif kind == "lamp":
                glow = (1, 0.95, 0.6, 1)
                objs.append(obj(name, [], [
                    mesh("Pole", "cylinder", (0, 2.2, 0), (0.18, 2.2, 0.18), (0.3, 0.3, 0.35, 1)),
                    mesh("Arm", "box", (-s * 0.7, 4.35, 0), (1.5, 0.12, 0.12), (0.3, 0.3, 0.35, 1)),
                    obj("Lamp", [comp("MeshRenderer", shape="sphere", color=list(glow), lit=False)],
                        position=(-s * 1.4, 4.2, 0), scale=(0.45, 0.3, 0.45)),
                    mesh("Block", "box", (s * 6, 3 + (i % 3), 0), (6, 6 + 2 * (i % 3), 10),
                         [(0.45, 0.5, 0.6, 1), (0.55, 0.5, 0.5, 1), (0.4, 0.45, 0.42, 1)][i % 3]),
                ], position=(x - s * 2.5, 0, zz)))
            elif kind == "crate":
                objs.append(obj(name, [], [
                    mesh("Crate", "box", (0, 0.75, 0), (1.5, 1.5, 1.5), (0.6, 0.42, 0.22, 1)),
                    mesh("Crate2", "box", (0.2, 2.0, 0.1), (1.1, 1.0, 1.1), (0.55, 0.38, 0.2, 1), rotation=(0, 25, 0)),
                    mesh("Shed", "box", (s * 5, 2, 4), (5, 4, 7), (0.5, 0.5, 0.55, 1)),
                ], position=(x, 0, zz)))
            else:  # rocks and bushes
                objs.append(obj(name, [], [
                    mesh("Rock", "sphere", (0, 0.4, 0), (2.0, 1.2, 1.6), (0.55, 0.55, 0.52, 1)),
                    mesh("Bush", "sphere", (s * 2, 0.7, 3), (1.6, 1.4, 1.6), (0.25, 0.5, 0.22, 1)),
                ], position=(x, 0, zz)))
    return objs


def barrier(i, z, lanes, z0):
    """A striped barrier over the given lanes; touching it ends the run."""
    objs = []
    for j, lane in enumerate(lanes):
        objs.append(obj("Barrier%d_%d" % (i, j), [comp("BoxCollider", size=[2.6, 1.1, 0.5], center=[0, 0.55, 0]),
                                                  fall_script(), blob_shadow(3.0, 0.8)], [
            mesh("Board", "box", (0, 0.75, 0), (2.6, 0.5, 0.3), (0.95, 0.95, 0.95, 1)),
            mesh("Stripe1", "box", (-0.75, 0.75, 0), (0.4, 0.52, 0.32), (0.9, 0.15, 0.15, 1)),
            mesh("Stripe2", "box", (0.05, 0.75, 0), (0.4, 0.52, 0.32), (0.9, 0.15, 0.15, 1)),
            mesh("Stripe3", "box", (0.85, 0.75, 0), (0.4, 0.52, 0.32), (0.9, 0.15, 0.15, 1)),
            mesh("LegL", "box", (-1.1, 0.25, 0), (0.15, 0.5, 0.15), (0.3, 0.3, 0.3, 1)),
            mesh("LegR", "box", (1.1, 0.25, 0), (0.15, 0.5, 0.15), (0.3, 0.3, 0.3, 1)),
        ], position=(LANES[lane], 0, z0 + z)))
    return objs


def cone(i, z, lane, z0):
    """A traffic cone on a light body: the runner knocks it over and loses 100 cash."""
    # The cone slides straight ahead when hit: it never pushes the runner out of its lane.
    body = comp("Rigidbody", mass=0.001, freezePosition=[True, False, False], freezeRotation=[True, True, True])
    return obj("Cone%d" % i, [body, comp("BoxCollider", size=[0.7, 1.0, 0.7], center=[0, 0.5, 0]),
                              comp("CashDeductionScript", cashText=CASH_LABEL), blob_shadow(1.0, 1.0)], [
        mesh("Base", "box", (0, 0.05, 0), (0.8, 0.1, 0.8), (0.2, 0.2, 0.2, 1)),
        mesh("Cone", "capsule", (0, 0.5, 0), (0.45, 0.45, 0.45), (1, 0.5, 0.1, 1)),
        mesh("Band", "cylinder", (0, 0.6, 0), (0.42, 0.06, 0.42), (0.97, 0.97, 0.97, 1)),
    ], position=(LANES[lane], 0, z0 + z))


def low_bar(i, z, z0):
    """A bar across the lanes at head height: slide under it (a hit ends the run)."""
    return obj("LowBar%d" % i, [comp("BoxCollider", size=[9.4, 0.5, 0.4], center=[0, 1.45, 0]), fall_script(),
                                blob_shadow(10.0, 0.9)], [
        mesh("Bar", "box", (0, 1.45, 0), (9.4, 0.5, 0.4), (0.95, 0.8, 0.1, 1)),
        mesh("PostL", "box", (-4.8, 0.85, 0), (0.3, 1.7, 0.3), (0.3, 0.3, 0.35, 1)),
        mesh("PostR", "box", (4.8, 0.85, 0), (0.3, 1.7, 0.3), (0.3, 0.3, 0.35, 1)),
        mesh("Sign", "box", (0, 1.45, -0.22), (1.2, 0.4, 0.05), (0.1, 0.1, 0.1, 1)),
    ], position=(CENTRE_X, 0, z0 + z))


def side_x(side):
    return LEFT_SIDE_X if side < 0 else RIGHT_SIDE_X


def hidden_object(k, z, side, z0):
    """Target k (0-based): tag and Target1 "One".. on a crate beside the track."""
    name = TARGET_NAMES[k]
    sprite, col, shape, size = TARGET_LOOKS[k % len(TARGET_LOOKS)]
    rot = (90, 0, 0) if shape == "cylinder" else (0, 30, 0)
    return [
        mesh("Stand%d" % (k + 1), "box", (side_x(side), 0.4, z0 + z), (1.1, 0.8, 1.1), (0.55, 0.4, 0.25, 1)),
        mesh("Hidden" + name, shape, (side_x(side), 1.35, z0 + z), size, col, tag=name, rotation=rot, extra=[
            comp("BoxCollider", size=[1.3, 1.3, 1.3]),
            comp("GetObjectScript", Target1=name, ScorePopUp="Canvas/ScorePopUp", AddScoreText="Canvas/AddScoreText")]),
    ]


DECOY_LOOKS = [("sphere", (0.5, 0.5, 0.5, 1)), ("box", (0.92, 0.92, 0.92, 1)), ("cylinder", (0.25, 0.2, 0.2, 1))]


def decoy(i, z, side, z0):
    """Something on a crate that is not on the list: tapping it is a wrong tap."""
    shape, col = DECOY_LOOKS[i % 3]
    size = (0.8, 0.8, 0.8) if shape != "cylinder" else (0.9, 0.12, 0.9)
    rot = (90, 0, 0) if shape == "cylinder" else (0, 20, 0)
    return [
        mesh("DecoyStand%d" % (i + 1), "box", (side_x(side), 0.4, z0 + z), (1.1, 0.8, 1.1), (0.5, 0.38, 0.25, 1)),
        mesh("Decoy%d" % (i + 1), shape, (side_x(side), 1.35, z0 + z), size, col, tag="Untagged", rotation=rot, extra=[
            comp("BoxCollider", size=[1.3, 1.3, 1.3]),
            comp("GetObjectScript", Target1="One", ScorePopUp="Canvas/ScorePopUp", AddScoreText="Canvas/AddScoreText")]),
    ]


def finish(z, z0):
    """The finish arch and its volume across the lanes."""
    return [
        obj("Finish", [comp("BoxCollider", isTrigger=True), comp("FinalPosScriptNew")],
            position=(CENTRE_X, 1.5, z0 + z + 1.5), scale=(9.6, 3, 2)),
        obj("FinishArch", [], [
            mesh("PostL", "cylinder", (-4.9, 2.9, 0), (0.4, 2.9, 0.4), (0.95, 0.95, 0.95, 1)),
            mesh("PostR", "cylinder", (4.9, 2.9, 0), (0.4, 2.9, 0.4), (0.95, 0.95, 0.95, 1)),
            mesh("Banner", "box", (0, 5.7, 0), (10.4, 1.0, 0.3), (0.15, 0.6, 0.25, 1)),
            mesh("Check1", "box", (-3, 5.7, -0.17), (1.0, 1.0, 0.05), (0.95, 0.95, 0.95, 1)),
            mesh("Check2", "box", (0, 5.7, -0.17), (1.0, 1.0, 0.05), (0.95, 0.95, 0.95, 1)),
            mesh("Check3", "box", (3, 5.7, -0.17), (1.0, 1.0, 0.05), (0.95, 0.95, 0.95, 1)),
            mesh("Line", "box", (0, 0.01, 0), (9.6, 0.02, 0.8), (0.95, 0.95, 0.95, 1)),
        ], position=(CENTRE_X, 0, z0 + z)),
    ]


def start_line(z0):
    return [mesh("StartLine", "box", (CENTRE_X, 0.01, z0 + 1.5), (9.6, 0.02, 0.5), (0.95, 0.95, 0.95, 1))]


def course(n):
    """Every world object of level n's course."""
    L = LAYOUTS[n]
    z0 = L.get("start", 0.0)
    theme = THEMES[L["theme"]]
    objs = ground(n, z0, L["length"], L["pits"], theme) + side_props(z0, L["length"], theme) + start_line(z0)
    for i, (z, lanes) in enumerate(L["barriers"]):
        objs += barrier(i + 1, z, lanes, z0)
    for i, (z, lane) in enumerate(L["cones"]):
        objs.append(cone(i + 1, z, lane, z0))
    for i, (z,) in enumerate(L.get("bars", [])):
        objs.append(low_bar(i + 1, z, z0))
    for k, (z, side) in enumerate(L["targets"]):
        objs += hidden_object(k, z, side, z0)
    for i, (z, side) in enumerate(L["decoys"]):
        objs += decoy(i, z, side, z0)
    objs += finish(L["length"], z0)
    return objs


def target_list(n):
    return [(TARGET_NAMES[k], TARGET_LOOKS[k][0], (1, 1, 1, 1)) for k in range(len(LAYOUTS[n]["targets"]))]


def player_controls():
    """The player's control record: swipes, keys and the on-screen buttons raise its requests,
    and the runner shown takes them."""
    return obj("PlayerControls", [comp("RunnerControls")])


def swipes(threshold=60):
    """The four-direction swipe detector feeding the control record."""
    return obj("Swipes", [comp("SwipeDetector", SWIPE_THRESHOLD=threshold)])


def objective_text(n, extra=None):
    L = LAYOUTS[n]
    lines = ["Reach the finish in %d seconds." % L["time"],
             "Find the %d objects on the list." % len(L["targets"]),
             "Mind the gaps and the barriers!"]
    if extra:
        lines[2] = extra
    return lines


def lane_button(name, text, op, x, y=-205):
    return button(name, text, "PlayerControls", op, x=x, y=y, w=110, h=80, size=34, sprite="button_blue")


# ---------------------------------------------------------------------- the levels

def standard_level(n, scripts=lambda: [comp("Runner_Player")], extra_world=(), controls=(), hud=(), objective=None,
                   trail_extra=(), mass=1.0, drag=0.0, camera_extra=(), world_buttons=(), follow=None, threshold=60):
    L = LAYOUTS[n]
    z0 = L.get("start", 0.0)
    theme = THEMES[L["theme"]]
    characters = [runner_character(k, scripts(), z0, trail_extra, mass, drag) for k in range(1, 5)]
    return level_scene(
        n, title=L["title"], objective=objective or objective_text(n), level_time=L["time"],
        characters=characters, ragdolls=[ragdoll(k) for k in range(1, 5)],
        world=[player_controls(), swipes(threshold)] + course(n) + list(extra_world), targets=target_list(n), controls=controls, hud=hud,
        background=theme["sky"], camera_extra=camera_extra, world_buttons=world_buttons, follow=follow)


def level5():
    """Smooth lane glides and slides: the runner's SwipePlayerScript makes the moves Runner_Player
    hands it (it sits before Runner_Player, which carries it forward and takes the requests of
    swipes, keys and the on-screen controls), and a cheering crowd at the roadside acts out its
    own path."""
    def scripts():
        return [comp("SwipePlayerScript", ExtremLeftPos=LANES[0], ExtremeRightPos=LANES[2], SwipeSound="Sounds/Swipe",
                     Jumpsound="Sounds/Jump", Turnsound="Sounds/Turn"),
                comp("Runner_Player")]
    controls = [
        obj("OnScreen", [rect(0, -205, 960, 90), comp("CommonOnScreenControl")], [
            button("Left", "<", "PlayerControls", "Left", x=-400, y=0, w=100, h=76, size=36, sprite="button_blue"),
            button("Right", ">", "PlayerControls", "Right", x=-280, y=0, w=100, h=76, size=36, sprite="button_blue"),
            button("Slide", "Slide", "PlayerControls", "Down", x=280, y=0, w=120, h=76, size=24, sprite="button_green"),
            button("Jump", "Jump", "PlayerControls", "Up", x=410, y=0, w=120, h=76, size=24, sprite="button_green"),
        ]),
    ]
    crowd = []
    for i, z in enumerate((30, 150, 270, 380)):
        crowd.append(obj("Fan%d" % (i + 1), [
            comp("Animator", links=[{"parameter": "crouch", "clip": "Crouch"}, {"parameter": "jump", "clip": "Cheer"},
                                    {"parameter": "run", "clip": "Wave"}]),
            comp("Animation", clips=[{"name": "Wait", "length": 1.5 + i * 0.4, "endEvent": "changeAnimationOnPath1"},
                                     {"name": "Crouch", "length": 0.8, "endEvent": "changeAnimationOnPath2"},
                                     {"name": "Cheer", "length": 1.0, "endEvent": "changeAnimationOnPath3"},
                                     {"name": "Wave", "length": 1.0, "loop": True}], playAutomatically="Wait"),
            comp("changeAnimationOFCharacter")],
            runner_model(CHARACTER_LOOKS[(i + 1) % 4]), position=(CENTRE_X - 6.5 + 13 * (i % 2), 0, z), rotation=(0, 90 if i % 2 == 0 else -90, 0)))
    manager = obj("VerticalSwipes", [comp("SwipeManager", comfortZone=90, minSwipeDist=40, maxSwipeTime=0.5)])
    return standard_level(5, scripts, extra_world=crowd + [manager], controls=controls, mass=40.0, drag=4.0,
                          objective=objective_text(5, "Swipe down or press Slide to pass under the bars!"))


CART_RAIL_Z = -560.93
CART_SPEED = 8


def level6():
    """A rail crossing: a mine cart starts rolling with the run and crosses the lanes just as the
    runner gets there; jump over it. Two levers move the cart between the rails."""
    L = LAYOUTS[6]
    z0 = L["start"]
    meet = (CART_RAIL_Z - z0) / RUN_SPEED  # seconds from the start of the run
    cart_x = CENTRE_X - CART_SPEED * meet
    rails = []
    for j, z in enumerate((-557.33, -560.93, -564.23)):
        rails += [mesh("Rail%dA" % j, "box", (CENTRE_X - 40, 0.06, z - 0.5), (260, 0.12, 0.1), (0.6, 0.6, 0.65, 1)),
                  mesh("Rail%dB" % j, "box", (CENTRE_X - 40, 0.06, z + 0.5), (260, 0.12, 0.1), (0.6, 0.6, 0.65, 1))]
    tubs = []
    for k, dz in enumerate((-2.6, 0.0, 2.6)):
        tubs += [
            mesh("Tub%d" % k, "box", (0, 0.65, dz), (1.2, 0.8, 2.2), (0.45, 0.3, 0.2, 1)),
            mesh("Rim%d" % k, "box", (0, 1.07, dz), (1.3, 0.08, 2.3), (0.3, 0.3, 0.32, 1)),
            mesh("Ore%d" % k, "sphere", (0, 1.05, dz), (1.0, 0.4, 1.8), [(0.95, 0.75, 0.2, 1), (0.3, 0.3, 0.3, 1),
                                                                        (0.8, 0.5, 0.3, 1)][k]),
        ]
        for w, (wx, wz) in enumerate(((-0.62, 0.7), (0.62, 0.7), (-0.62, -0.7), (0.62, -0.7))):
            tubs.append(mesh("Wheel%d_%d" % (k, w), "cylinder", (wx, 0.25, dz + wz), (0.45, 0.05, 0.45),
                             (0.15, 0.15, 0.15, 1), rotation=(0, 0, 90)))
    # Three tubs long, so that it spans all three lanes when the runner gets there.
    cart = obj("MineCart", [comp("Rigidbody", isKinematic=True, useGravity=False),
                            comp("BoxCollider", size=[1.2, 1.0, 7.6], center=[0, 0.6, 0]),
                            comp("TranslateCart", speed=CART_SPEED), fall_script(), blob_shadow(1.7, 8.2)], tubs,
               position=(cart_x, 0, CART_RAIL_Z), rotation=(0, 90, 0), active=False)
    buffer = obj("Buffer", [comp("BoxCollider", isTrigger=True, size=[2, 2, 9])], [
        mesh("Stop", "box", (1.2, 0.6, 0), (0.5, 1.2, 9), (0.85, 0.2, 0.15, 1))], tag="stunt",
        position=(CENTRE_X + 30, 0.5, -560.93))
    # The cart runs across the track on three rails; the levers move it one rail further away
    # and back to the middle one.
    levers = [
        button("LeverLeft", "Cart: far rail", "MineCart", "CallSwitchLaneToLeft", x=375, y=-152, w=180, h=52, size=20,
               sprite="button_red", text_color=(1, 1, 1, 1)),
        button("LeverCentre", "Cart: middle rail", "MineCart", "CallSwitchLaneToCentre", x=375, y=-218, w=180, h=52,
               size=20, sprite="button_red", text_color=(1, 1, 1, 1)),
    ]
    hud = [label("CartHint", "Jump the mine cart at the rails!", 0, -250, 500, 30, size=20, color=(1, 0.9, 0.6, 1))]
    return standard_level(6, extra_world=rails + [cart, buffer], controls=levers, hud=hud, world_buttons=["MineCart"],
                          objective=objective_text(6, "A mine cart crosses the rails: jump it!"))


def level8():
    """The orbit view: dragging on the right half of the screen turns the view around the runner
    (camrot turns the runner's first child, which the follow camera keeps behind). Lane buttons on
    the left, swipe up to jump; the pick-up prompt shows when the pointer finds a target."""
    controls = [lane_button("LaneLeft", "<", "Left", -410), lane_button("LaneRight", ">", "Right", -280)]
    hud = [label("PickUp", "Tap to pick up!", 300, -215, 260, 40, size=24, color=(0.5, 1, 0.6, 1), active=False),
           label("LookHint", "Drag right side to look around", 280, -250, 360, 30, size=18, color=(0.85, 0.9, 1, 1))]
    ray = obj("PointerRay", [comp("RayCastScript", PickUpbtn="Canvas/PickUp")])
    return standard_level(8, extra_world=[ray], controls=controls, hud=hud, trail_extra=[comp("camrot")],
                          objective=objective_text(8, "Lane buttons, swipe up to jump, drag to look."))


def level9():
    controls = [lane_button("LaneLeft", "<", "Left", -410), lane_button("LaneRight", ">", "Right", -280)]
    return standard_level(9, controls=controls, objective=objective_text(9, "Six gaps and many barriers. Good luck!"))


def scene(name):
    n = int(name[len("Level"):])
    if n == 5:
        return level5()
    if n == 6:
        return level6()
    if n == 8:
        return level8()
    if n == 9:
        return level9()
    return standard_level(n)
