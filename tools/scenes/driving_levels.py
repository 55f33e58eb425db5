"""The driving levels 4, 7 and 10: the bus the player chose in the garage, driven with the
on-screen wheel (or steer buttons, or tilt), the pedals and the gears along a road of bus stops.

At each pick-up stop (ParkingPositionScript) three passengers walk from the shelter to the door;
the first one aboard hands control back and shows that stop's drop-off (FinalPositionScript),
where the doors open after a moment and the passengers walk to the shelter. The last drop-off
completes the level. The clock runs on the way to a pick-up and on to its drop-off; a drop-off
with stops left refills it (career) and the next pick-up is shown.

The levels grow harder: more stops, less time, a narrower road with tighter curves.
"""
import math

from scenelib import *
from roster import CHARACTERS
from level_common import CANVAS, level_scene, blob_shadow

DRIVE = "DriveControls"     # the input stage, the speed publisher and the indicator script
CARS = "Cars"               # the roster of the four buses, tagged "Cars" for the vehicle choice

# The four buses, in the garage's character order and colours.
BUSES = [(name, colour, length, height) for (_, colour), (name, length, height) in zip(CHARACTERS, [
    # name, length, height
    ("CityBus", 8.0, 2.5),
    ("Shuttle", 6.4, 2.3),
    ("Coach", 9.0, 2.7),
    ("Express", 7.6, 2.5),
])]
BUS_WIDTH = 2.4
WHEEL_RADIUS = 0.55
RIDE_Y = 1.05  # the bus object's height above the road when it stands on its wheels
ROAD_TOP = 0.04  # the road surface's height

GRASS = (0.36, 0.62, 0.3, 1)
ASPHALT = (0.22, 0.23, 0.26, 1)
KERB = (0.85, 0.85, 0.82, 1)
PAVEMENT = (0.7, 0.68, 0.62, 1)
PAINT = (0.97, 0.97, 0.95, 1)
BAY_PAINT = (1, 0.82, 0.15, 1)


# ------------------------------------------------------------------------------------- geometry

def _r(v):
    return round(v, 3)


class Route:
    """A road's centre line from (x0, z0) heading along +z: straights and circular curves. Points
    along it are found by their distance from the start."""

    def __init__(self, x0=0.0, z0=0.0):
        self.parts = []  # (kind, length, start x, start z, start heading, radius, turn sign)
        self.x, self.z, self.h = x0, z0, 0.0  # heading in degrees about y, 0 along +z, 90 along +x
        self.length = 0.0

    def straight(self, length):
        self.parts.append(("s", length, self.x, self.z, self.h, 0, 0))
        self.x, self.z = self._ahead(self.x, self.z, self.h, length)
        self.length += length
        return self

    def curve(self, degrees, radius):
        """A curve to the right (degrees > 0) or to the left (< 0)."""
        length = abs(degrees) / 180.0 * math.pi * radius
        sign = 1 if degrees > 0 else -1
        self.parts.append(("c", length, self.x, self.z, self.h, radius, sign))
        self.x, self.z, self.h = self._on_curve(self.x, self.z, self.h, radius, sign, length)
        self.length += length
        return self

    @staticmethod
    def _ahead(x, z, h, d):
        return x + math.sin(math.radians(h)) * d, z + math.cos(math.radians(h)) * d

    @staticmethod
    def _on_curve(x, z, h, radius, sign, d):
        turned = sign * d / radius  # radians
        # The centre of the turn lies to the side the road turns to.
        side = math.radians(h + 90 * sign)
        cx, cz = x + math.sin(side) * radius, z + math.cos(side) * radius
        back = side + math.pi  # from the centre to the start point
        a = back + turned  # seen from the centre, the point turns with the heading
        return cx + math.sin(a) * radius, cz + math.cos(a) * radius, h + math.degrees(turned)

    def at(self, s):
        """(x, z, heading) at distance s along the road."""
        for kind, length, x, z, h, radius, sign in self.parts:
            if s <= length or (kind, length, x, z, h, radius, sign) == self.parts[-1]:
                if kind == "s":
                    px, pz = self._ahead(x, z, h, s)
                    return px, pz, h
                return self._on_curve(x, z, h, radius, sign, s)
            s -= length
        return self.x, self.z, self.h

    def point(self, s, side=0.0):
        """The world point at distance s, `side` units to the right of the centre line."""
        x, z, h = self.at(s)
        r = math.radians(h + 90)
        return x + math.sin(r) * side, z + math.cos(r) * side, h

    def pieces(self, step=6.0):
        """Short straight pieces covering the road: (start s, end s)."""
        out = []
        s = 0.0
        for kind, length, *_ in self.parts:
            n = 1 if kind == "s" else max(2, int(math.ceil(length / step)))
            for i in range(n):
                out.append((s + length * i / n, s + length * (i + 1) / n))
            s += length
        return out


def _local(px, pz, heading, dx, dz):
    """The world point dx to the right and dz ahead of (px, pz) facing `heading`."""
    h = math.radians(heading)
    return px + math.cos(h) * dx + math.sin(h) * dz, pz - math.sin(h) * dx + math.cos(h) * dz


def road(route, width, rails=True):
    """The road surface, its centre dashes, kerbs and (solid) guard rails along both edges."""
    out = []
    for i, (s0, s1) in enumerate(route.pieces()):
        x0, z0, h0 = route.at(s0)
        x1, z1, h1 = route.at(s1)
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        length = math.hypot(x1 - x0, z1 - z0)
        heading = math.degrees(math.atan2(x1 - x0, z1 - z0))
        # Pieces of a curve overlap a little so that no seam shows on the outside.
        overlap = 0.0 if abs(h1 - h0) < 1e-6 else width / 2 * math.tan(math.radians(abs(h1 - h0)) / 2) + 0.15
        kids = [
            mesh("Surface", "box", (0, 0.02, 0), scale=(_r(width), 0.04, _r(length + 2 * overlap)), color=ASPHALT),
        ]
        for side in (-1, 1):
            kids.append(mesh("Kerb%s" % ("L" if side < 0 else "R"), "box", (_r(side * (width / 2 + 0.3)), 0.08, 0),
                             scale=(0.6, 0.16, _r(length + 2 * overlap + 0.3)), color=KERB))
            if rails:
                # The barrier stands as high as the bus's body: the collider reaches above the rail,
                # and 1.2 units out from its face, so that a bus at full speed cannot pass through
                # it between two physics steps.
                rail = mesh("Rail%s" % ("L" if side < 0 else "R"), "box", (_r(side * (width / 2 + 0.9)), 0.5, 0),
                            scale=(0.3, 1.0, _r(length + 2 * overlap + 0.4)), color=(0.75, 0.77, 0.8, 1),
                            extra=[comp("BoxCollider", size=[4, 2.5, 1], center=[side * 1.5, 0.5, 0])])
                kids.append(rail)
        # Dashes down the middle, one per 6 units.
        dashes = max(1, int(length // 6))
        for d in range(dashes):
            dz = -length / 2 + (d + 0.5) * length / dashes
            kids.append(mesh("Dash%d" % d, "box", (0, 0.045, _r(dz)), scale=(0.25, 0.01, 2.4), color=PAINT))
        out.append(obj("Piece%d" % i, [], kids, position=(_r(cx), 0, _r(cz)), rotation=(0, _r(heading), 0)))
    for name, s_at, turn in (("StartBarrier", 0.0, 180), ("EndBarrier", route.length, 0)):
        x, z, h = route.at(s_at)
        # The collider stands 3.6 units high and 4 deep behind the block: a bus cannot jump it.
        kids = [mesh("Block", "box", (0, 0.6, 0), scale=(_r(width + 2), 1.2, 0.8), color=(0.95, 0.95, 0.95, 1),
                     extra=[comp("BoxCollider", size=[1, 3, 5], center=[0, 0.75, 2.5])])]
        for i in range(int(width // 2) + 1):
            kids.append(mesh("Stripe%d" % i, "box", (_r(-width / 2 + 0.5 + 2 * i), 0.6, -0.41), scale=(1.0, 1.2, 0.02),
                             color=(0.9, 0.15, 0.1, 1)))
        out.append(obj(name, [], kids, position=(_r(x), 0, _r(z)), rotation=(0, _r(h + turn), 0)))
    return obj("Road", [], out)


def scenery(route, width, seed, keep_clear=()):
    """Trees and houses beside the road, clear of the road and of the stops (`keep_clear`:
    distances along the road)."""
    out = []
    k = seed
    s = 10.0
    n = 0
    samples = [route.point(t)[:2] for t in range(0, int(route.length) + 1, 3)]
    while s < route.length - 5:
        k = (k * 1103515245 + 12345) % (1 << 31)
        side = 1 if (k >> 8) % 2 else -1
        off = width / 2 + 7 + (k >> 12) % 9
        x, z, h = route.point(s, side * off)
        near = min(math.hypot(x - px, z - pz) for px, pz in samples)
        if near < width / 2 + 6 or any(abs(s - c) < 16 for c in keep_clear):
            s += 9
            continue
        if (k >> 4) % 3 == 0:
            tone = 0.6 + ((k >> 16) % 30) / 100.0
            out.append(obj("House%d" % n, [], [
                mesh("Walls", "box", (0, 2, 0), scale=(6, 4, 6), color=(tone, tone * 0.85, tone * 0.7, 1)),
                mesh("Roof", "box", (0, 4.5, 0), scale=(6.6, 1.0, 6.6), color=(0.6, 0.22, 0.18, 1)),
                mesh("Door", "box", (0, 1, -3.02), scale=(1.2, 2, 0.05), color=(0.35, 0.22, 0.15, 1)),
            ], position=(_r(x), 0, _r(z)), rotation=(0, _r(h + (90 if side > 0 else -90)), 0)))
        else:
            out.append(obj("Tree%d" % n, [], [
                mesh("Trunk", "cylinder", (0, 1.2, 0), scale=(0.5, 1.2, 0.5), color=(0.45, 0.3, 0.18, 1)),
                mesh("Leaves", "sphere", (0, 3.4, 0), scale=(3, 3.2, 3), color=(0.2, 0.55 + ((k >> 18) % 20) / 100, 0.25, 1)),
            ], position=(_r(x), 0, _r(z))))
        s += 14 + (k >> 20) % 12
        n += 1
    return obj("Scenery", [], out)


# ------------------------------------------------------------------------------------- vehicles

def bus(n, position, heading, door_side=1):
    """Bus n (1 to 4): a box body with windows, door and lamps on four cylinder wheels, driven by
    the ray-cast vehicle physics. Its first child, the running lights, comes on when the run
    starts. The door is on the side of the level's stops: `door_side` 1 right, -1 left."""
    name, colour, length, height = BUSES[n - 1]
    body_h = height - 0.65
    body_y = -0.35 + body_h / 2
    half = length / 2
    axle_front, axle_rear = half - 1.35, -half + 1.6
    wheels = []
    wheel_paths = []
    for wname, x, z in (("WheelFL", -1.05, axle_front), ("WheelFR", 1.05, axle_front),
                        ("WheelRL", -1.05, axle_rear), ("WheelRR", 1.05, axle_rear)):
        wheels.append(obj(wname, [], [
            mesh("Tyre", "cylinder", (0, 0, 0), scale=(WHEEL_RADIUS * 2, 0.22, WHEEL_RADIUS * 2), rotation=(0, 0, 90),
                 color=(0.12, 0.12, 0.13, 1)),
            mesh("Hub", "cylinder", (0.24 if x > 0 else -0.24, 0, 0), scale=(0.55, 0.02, 0.55), rotation=(0, 0, 90),
                 color=(0.8, 0.8, 0.82, 1)),
        ], position=(x, -0.25, _r(axle_front if z == axle_front else axle_rear))))
        wheel_paths.append("%s/Bus%d/%s" % (CARS, n, wname))
    dark = (0.1, 0.16, 0.25, 1)
    trim = (min(1, colour[0] * 0.6 + 0.4), min(1, colour[1] * 0.6 + 0.4), min(1, colour[2] * 0.6 + 0.4), 1)
    win_y = body_y + body_h * 0.18
    kids = [
        # The first child: lamps lit while the engine runs.
        obj("RunningLights", [], [
            mesh("HeadL", "box", (-0.8, body_y - body_h * 0.3, _r(half + 0.03)), scale=(0.45, 0.22, 0.06),
                 color=(1, 0.97, 0.7, 1), extra=[]),
            mesh("HeadR", "box", (0.8, body_y - body_h * 0.3, _r(half + 0.03)), scale=(0.45, 0.22, 0.06),
                 color=(1, 0.97, 0.7, 1)),
            mesh("TailL", "box", (-0.9, body_y - body_h * 0.3, _r(-half - 0.03)), scale=(0.35, 0.25, 0.06),
                 color=(1, 0.15, 0.1, 1)),
            mesh("TailR", "box", (0.9, body_y - body_h * 0.3, _r(-half - 0.03)), scale=(0.35, 0.25, 0.06),
                 color=(1, 0.15, 0.1, 1)),
        ], active=False),
        mesh("Body", "box", (0, _r(body_y), 0), scale=(BUS_WIDTH, _r(body_h), length), color=colour),
        mesh("Roof", "box", (0, _r(body_y + body_h / 2 + 0.06), 0), scale=(BUS_WIDTH - 0.2, 0.12, length - 0.4),
             color=(0.92, 0.92, 0.9, 1)),
        mesh("Stripe", "box", (0, _r(body_y - body_h * 0.12), 0), scale=(BUS_WIDTH + 0.02, 0.18, length + 0.02),
             color=trim),
        # The door side's windows stop short of the door.
        mesh("WindowsL", "box", (-BUS_WIDTH / 2 - 0.01, _r(win_y), -0.3 if door_side > 0 else -0.6),
             scale=(0.02, _r(body_h * 0.38), length - (1.6 if door_side > 0 else 3.0)), color=dark),
        mesh("WindowsR", "box", (BUS_WIDTH / 2 + 0.01, _r(win_y), -0.6 if door_side > 0 else -0.3),
             scale=(0.02, _r(body_h * 0.38), length - (3.0 if door_side > 0 else 1.6)), color=dark),
        mesh("Windscreen", "box", (0, _r(win_y), _r(half + 0.01)), scale=(BUS_WIDTH - 0.3, _r(body_h * 0.45), 0.02),
             color=(0.2, 0.3, 0.42, 1)),
        mesh("RearWindow", "box", (0, _r(win_y), _r(-half - 0.01)), scale=(BUS_WIDTH - 0.6, _r(body_h * 0.3), 0.02),
             color=dark),
        mesh("Door", "box", (door_side * (BUS_WIDTH / 2 + 0.02), _r(body_y - 0.05), _r(half - 1.0)), scale=(0.03, _r(body_h * 0.85), 1.1),
             color=(0.15, 0.2, 0.28, 1)),
        mesh("Sign", "box", (0, _r(body_y + body_h * 0.42), _r(half + 0.02)), scale=(1.6, 0.25, 0.03),
             color=(1, 0.6, 0.1, 1)),
        mesh("Bumper", "box", (0, -0.3, _r(half + 0.05)), scale=(BUS_WIDTH, 0.25, 0.12), color=(0.2, 0.2, 0.22, 1)),
    ] + wheels
    physics = comp("VehiclePhysics", wheels=wheel_paths, wheelRadius=WHEEL_RADIUS, suspensionRestLength=0.35,
                   suspensionStiffness=30.0, frictionSlip=2.4, rollInfluence=0.05, maxBrakeForce=7000.0)
    return obj("Bus%d" % n, [
        comp("Rigidbody", mass=1800, angularDrag=0.5, centerOfMass=[0, -0.45, 0]),
        comp("BoxCollider", size=[BUS_WIDTH, _r(body_h), length], center=[0, _r(body_y), 0]),
        physics,
        comp("AudioSource", clip="engine", loop=True, volume=0.45, spatial=True),
        comp("EngineSound"),
        # On the road's surface, the bus's origin RIDE_Y above the ground it stands on.
        blob_shadow(BUS_WIDTH + 0.5, length + 0.8, ground=ROAD_TOP, rest=_r(RIDE_Y - ROAD_TOP)),
    ], kids, tag="Player", position=(_r(position[0]), RIDE_Y, _r(position[1])), rotation=(0, _r(heading), 0))


def wreck(n):
    """Ragdoll stand-ins: nothing in a driving level knocks the bus over for good."""
    return obj("Ragdoll%d" % n, [], active=False)


# ------------------------------------------------------------------------------------- stops

def passenger(i, start, path, shown=True):
    """A passenger: a capsule with a head, walking its path when the bus is at the stop."""
    shirts = [(0.95, 0.55, 0.2, 1), (0.3, 0.5, 0.95, 1), (0.9, 0.3, 0.6, 1)]
    return obj("Passenger%d" % (i + 1), [
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", isTrigger=True, size=[0.6, 1.8, 0.6]),
        comp("PathMover", positions=[[_r(p[0]), 0.9, _r(p[1])] for p in path], speed=2.2),
        comp("Animator"),
    ], [
        mesh("Body", "capsule", (0, -0.15, 0), scale=(0.55, 0.6, 0.45), color=shirts[i % 3]),
        mesh("Head", "sphere", (0, 0.62, 0), scale=(0.38, 0.38, 0.38), color=(0.95, 0.8, 0.65, 1)),
    ], tag="passengers", position=(_r(start[0]), 0.9, _r(start[1])), active=shown)


def shelter(x, z, heading):
    return obj("Shelter", [], [
        mesh("Roof", "box", (0, 2.6, 0), scale=(4.2, 0.15, 1.8), color=(0.2, 0.45, 0.8, 1)),
        mesh("Back", "box", (0, 1.3, 0.8), scale=(4.0, 2.4, 0.08), color=(0.7, 0.85, 0.95, 1)),
        mesh("PostL", "box", (-2, 1.3, -0.8), scale=(0.12, 2.6, 0.12), color=(0.3, 0.3, 0.35, 1)),
        mesh("PostR", "box", (2, 1.3, -0.8), scale=(0.12, 2.6, 0.12), color=(0.3, 0.3, 0.35, 1)),
        mesh("Bench", "box", (0, 0.5, 0.4), scale=(3, 0.12, 0.5), color=(0.55, 0.35, 0.2, 1)),
        mesh("SignPole", "cylinder", (2.6, 1.5, -0.6), scale=(0.12, 1.5, 0.12), color=(0.3, 0.3, 0.35, 1)),
        mesh("SignPlate", "box", (2.6, 3.0, -0.6), scale=(0.08, 0.6, 0.9), color=BAY_PAINT),
    ], position=(_r(x), 0, _r(z)), rotation=(0, _r(heading + 90), 0))


def stop(name, route, s, width, lane, final, leads_to=None, bay_length=12.0, shown=True):
    """A bus stop at distance s along the route, in the lane `lane` (the right lane when
    positive, the left one when negative), with its shelter on the kerb beside that lane. A
    pick-up stop (final False) is switched on by its approach volume and shows `leads_to` once
    the first passenger is aboard; a drop-off stop (final True) opens its doors after a moment
    and lets the passengers off to its shelter. The passengers walk between the shelter and the
    bus's door on the same side, never across the road."""
    bx, bz, h = route.point(s, lane)
    bay_w = width / 2 - 0.2
    side = 1 if lane > 0 else -1  # the kerb beside the bay
    # Bay-local points: x to the right, z ahead.
    door = (side * (BUS_WIDTH / 2 + 0.7), 2.4)
    shelter_at = (side * (width / 2 - abs(lane) + 3.4), 0.5)
    to_world = lambda p: _local(bx, bz, h, p[0], p[1])  # noqa: E731
    wx, wz = to_world(shelter_at)
    if final:
        starts = [(door[0], door[1] - 0.3 - 0.9 * i) for i in range(3)]
        end = (shelter_at[0] - side * 0.8, shelter_at[1])
        paths = [[to_world(st), to_world((st[0] + side * 1.0, st[1])), to_world(end)] for st in starts]
    else:
        starts = [(shelter_at[0] + side * (-1.3 + 1.3 * i), shelter_at[1] + 0.3 * i) for i in range(3)]
        paths = [[to_world((door[0] + side * 0.4, door[1])), to_world(door)] for _ in starts]
        paths = [[to_world((st[0], door[1]))] + p for st, p in zip(starts, paths)]
    end_point = door if not final else end
    ex, ez = to_world(end_point)
    walkers = [passenger(i, st, paths[i]) for i, st in enumerate(starts)]  # placed in the stop's frame
    kids = [
        # The first child is the painted bay, hidden while the bus stands in it.
        obj("Marker", [], [
            mesh("Box", "box", (0, 0.05, 0), scale=(_r(bay_w), 0.01, bay_length), color=(0.3, 0.3, 0.2, 1)),
            mesh("FrameL", "box", (_r(-bay_w / 2), 0.06, 0), scale=(0.2, 0.01, bay_length), color=BAY_PAINT),
            mesh("FrameR", "box", (_r(bay_w / 2), 0.06, 0), scale=(0.2, 0.01, bay_length), color=BAY_PAINT),
            mesh("FrameF", "box", (0, 0.06, bay_length / 2), scale=(_r(bay_w), 0.01, 0.2), color=BAY_PAINT),
            mesh("FrameB", "box", (0, 0.06, -bay_length / 2), scale=(_r(bay_w), 0.01, 0.2), color=BAY_PAINT),
            mesh("Beacon", "cylinder", (0, 3.5, 0), scale=(0.6, 0.3, 0.6),
                 color=(0.3, 1, 0.4, 1) if not final else (1, 0.5, 0.2, 1)),
            mesh("Arrow", "box", (0, 2.6, 0), scale=(0.25, 1.4, 0.25),
                 color=(0.3, 1, 0.4, 1) if not final else (1, 0.5, 0.2, 1)),
        ]),
    ]
    if not final:
        # Crossing the whole road some way before the stop: it arms the stop.
        kids.append(obj("Approach", [comp("BoxCollider", isTrigger=True, size=[_r(width + 1), 4, 30]), comp("parkingon")],
                        position=(_r(-lane), 1.5, -bay_length / 2 - 18)))
    # The parking camera, across the road from the shelter and a little ahead, looking back at
    # the door and the shelter.
    kids.append(obj("ParkingCamera", [comp("Camera", background=[0.55, 0.75, 0.95, 1])],
                    position=(-side * 9, 7, 12), rotation=(19, side * 130, 0), active=False))
    kids.append(obj("Characters", [], walkers, active=not final))
    kids.append(obj("EndPoint", [
        comp("BoxCollider", isTrigger=True, size=[1.2, 2.5, 1.2]),
        comp("PassengerEndPositionFinalPosition" if final else "PassengerEndPosition"),
    ], position=(_r(end_point[0]), 1.2, _r(end_point[1]))))
    bay_script = comp("FinalPositionScript" if final else "ParkingPositionScript", enabled=final,
                      MainCamera="Main Camera", ParkingCamera=None, Buses=["%s/Bus%d" % (CARS, n) for n in range(1, 5)])
    if final:
        bay_script["Characters"] = None
    else:
        bay_script["FinalPosition"] = leads_to
    o = obj(name, [comp("BoxCollider", isTrigger=True, size=[_r(bay_w), 4, bay_length], center=[0, 1.5, 0]), bay_script],
            kids, position=(_r(bx), 0, _r(bz)), rotation=(0, _r(h), 0), active=shown)
    return o, (wx, wz, h if side > 0 else h + 180)  # the shelter's back to the fields


def _fix_paths(stop_obj, parent):
    """Points the stop script at its own parking camera and passengers by full path."""
    path = parent + "/" + stop_obj["name"]
    for c in stop_obj["components"]:
        if c["type"] in ("ParkingPositionScript", "FinalPositionScript"):
            c["ParkingCamera"] = path + "/ParkingCamera"
            if c["type"] == "FinalPositionScript":
                c["Characters"] = path + "/Characters"
    return stop_obj


def stops(route, width, lane, places, bay_length):
    """The pick-up stops under "Stops" (the controller's parking parent; only the first one shown
    at the start) and their drop-offs under "DropOffs" (shown by their pick-up)."""
    pickups, dropoffs, shelters = [], [], []
    for i, (s_pick, s_drop) in enumerate(places):
        drop, sh2 = stop("DropOff%d" % (i + 1), route, s_drop, width, lane, True, bay_length=bay_length, shown=False)
        pick, sh1 = stop("Stop%d" % (i + 1), route, s_pick, width, lane, False, leads_to="DropOffs/DropOff%d" % (i + 1),
                         bay_length=bay_length, shown=(i == 0))
        pickups.append(_fix_paths(pick, "Stops"))
        dropoffs.append(_fix_paths(drop, "DropOffs"))
        shelters += [shelter(*sh1), shelter(*sh2)]
        shelters[-2]["name"] = "Shelter%d" % (2 * i + 1)
        shelters[-1]["name"] = "Shelter%d" % (2 * i + 2)
    return [obj("Stops", [], pickups), obj("DropOffs", [], dropoffs), obj("Shelters", [], shelters)]


def road_works(route, s, width):
    """A road-works trailer on the verge with an arrow board blinking by itself (LeftIndicator)."""
    x, z, h = route.point(s, -(width / 2 + 2.6))
    return obj("RoadWorks", [comp("LeftIndicator"), blob_shadow(2.2, 3.2)], [
        mesh("Trailer", "box", (0, 0.8, 0), scale=(1.6, 0.6, 2.4), color=(0.95, 0.55, 0.1, 1)),
        mesh("Board", "box", (0, 2.3, 0.9), scale=(1.8, 1.4, 0.1), color=(0.1, 0.1, 0.12, 1)),
        mesh("LeftLight", "box", (-0.45, 2.3, 0.84), scale=(0.55, 0.55, 0.05), color=(1, 0.75, 0.1, 1), extra=[]),
        mesh("RightLight", "box", (0.45, 2.3, 0.84), scale=(0.55, 0.55, 0.05), color=(1, 0.75, 0.1, 1)),
        mesh("ConeA", "cylinder", (0.4, 0.4, 3.5), scale=(0.5, 0.4, 0.5), color=(1, 0.4, 0.1, 1)),
        mesh("ConeB", "cylinder", (0.4, 0.4, -3.0), scale=(0.5, 0.4, 0.5), color=(1, 0.4, 0.1, 1)),
    ], position=(_r(x), 0, _r(z)), rotation=(0, _r(h + 180), 0))


# ------------------------------------------------------------------------------------- controls

def hold(name, text, sprite, x, y, w, h, down, up, size=24, color=(1, 1, 1, 1)):
    """A control that acts while held: an image with a pointer event list."""
    return obj(name, [rect(x, y, w, h), comp("Image", sprite=sprite, color=list(color)),
                      comp("EventTrigger", onDown=down, onUp=up)],
               [label("Label", text, 0, 0, w, h, size=size, color=(1, 1, 1, 1))])


def _op(op, arg=None, target=DRIVE):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def driving_controls():
    """The in-play controls, one layout for every driving level: steering (wheel or buttons) at
    the bottom left, the row of indicator, hazard, light and horn buttons at the bottom middle
    under the dashboard, and at the bottom right the gears (D and R), the pedals, hand brake,
    sport and reset."""
    C = CANVAS + "Controls/"
    wheel = obj("WheelControls", [rect(stretch=True),
                                  comp("SteeringWheel", UI_Element=C + "Steering/WheelControls/Wheel",
                                       InputController=DRIVE)], [
        # Small enough that it stays on the screen turned half round.
        image("Wheel", "wheel", -345, -150, 170, 170),
    ])
    steer_buttons = obj("SteerButtons", [rect(stretch=True)], [
        hold("SteerLeft", "<", "button_blue", -400, -180, 110, 110, [_op("SteerInput", -1.0)], [_op("SteerInput", 0.0)],
             size=48),
        hold("SteerRight", ">", "button_blue", -270, -180, 110, 110, [_op("SteerInput", 1.0)], [_op("SteerInput", 0.0)],
             size=48),
    ], active=False)
    steering = obj("Steering", [rect(stretch=True)], [wheel, steer_buttons])
    pedals = obj("Pedals", [rect(stretch=True)], [
        hold("Brake", "BRAKE", "button_red", 300, -185, 100, 120, [_op("RaceButtonClicked", -1.0)],
             [_op("RaceButtonClicked", 0.0)], size=20),
        hold("Race", "GAS", "button_green", 415, -175, 100, 150, [_op("RaceButtonClicked", 1.0)],
             [_op("RaceButtonClicked", 0.0)], size=24),
    ])
    gear_display = [
        label("Neutral", "N", 0, 0, 60, 50, size=34, color=(0.7, 0.7, 0.75, 1)),
        panel("Drive", [label("Text", "D", 0, 0, 60, 50, size=34, color=(0.3, 1, 0.4, 1))],
              color=(0.05, 0.1, 0.05, 1), w=56, h=48, active=False),
        panel("Reverse", [label("Text", "R", 0, 0, 60, 50, size=34, color=(1, 0.4, 0.35, 1))],
              color=(0.12, 0.04, 0.04, 1), w=56, h=48, active=False),
    ]
    gears = obj("Gears", [rect(212, -150, 70, 170)], [
        with_components(panel("GearDisplay", gear_display, color=(0.05, 0.07, 0.14, 0.8), x=0, y=66, w=64, h=50),
                        comp("Animator")),
        button("DriveButton", "D", DRIVE, "isDrivButtonClicked", x=0, y=10, w=64, h=52, size=30,
               sprite="button_green", text_color=(1, 1, 1, 1)),
        button("ReverseButton", "R", DRIVE, "ReverseButtonClicked", x=0, y=-56, w=64, h=52, size=30,
               sprite="button_red", text_color=(1, 1, 1, 1)),
    ])
    handle = C + "Gears/GearDisplay"
    extras = obj("Extras", [rect(stretch=True)], [
        hold("HandBrake", "P", "button_red", 300, -54, 70, 56, [_op("SetHandBrake", 1.0)], [_op("SetHandBrake", 0.0)],
             size=30),
        button("SportButton", "SPORT", DRIVE, "SportButtonClicked", x=395, y=-54, w=100, h=56, size=20,
               sprite="button_blue", text_color=(1, 1, 1, 1)),
        button("ResetButton", "RESET", DRIVE, "ResetCar", x=395, y=12, w=100, h=50, size=18),
    ])
    step = 68  # between the centres of the row's buttons
    lights = obj("Lights", [rect(0, -235, 5 * step, 48)], [
        button("LeftButton", "<", DRIVE, "LeftIndicatorButtonclicked", x=-2 * step, y=0, w=60, h=46, size=30,
               sprite="button_green", text_color=(1, 1, 1, 1)),
        button("HazardButton", "", DRIVE, "CenterIndicatorButtonclicked", x=-step, y=0, w=60, h=46,
               sprite="button_red", children=[image("Icon", "hazard", 0, 1, 40, 36, target=False)]),
        button("RightButton", ">", DRIVE, "RightIndicatorButtonclicked", x=0, y=0, w=60, h=46, size=30,
               sprite="button_green", text_color=(1, 1, 1, 1)),
        button("LightButton", "LIGHT", DRIVE, "LightButtonClicked", x=step, y=0, w=60, h=46, size=15),
        hold("HornButton", "HORN", "button_blue", 2 * step, 0, 60, 46, [_op("hornButtonDown")], [_op("hornButtonUp")],
             size=15),
    ])
    return [steering, pedals, gears, extras, lights], handle


def dashboard():
    """Always on screen: the speed readout and the indicator and headlight lamps."""
    return [
        panel("Dashboard", [
            label("Speed", "0", 0, 8, 120, 44, size=38, color=(1, 1, 1, 1)),
            label("SpeedCaption", "SPEED", 0, -22, 120, 22, size=14, color=(0.75, 0.8, 0.95, 1)),
        ], color=(0.05, 0.07, 0.14, 0.75), x=0, y=-166, w=140, h=80, sprite="panel"),
        label("LeftIndi", "<<", -100, -166, 50, 40, size=30, color=(0.3, 1, 0.35, 1)),
        label("RightIndi", ">>", 100, -166, 50, 40, size=30, color=(0.3, 1, 0.35, 1)),
        label("SpotLight", "(D", 0, -110, 50, 30, size=22, color=(0.45, 0.75, 1, 1), active=False),
    ]


def drive_objects(handle, smooth_camera):
    """The scripts behind the controls, the vehicle choice and the driving sounds."""
    return [
        obj(DRIVE, [
            comp("VehicleInputStage", Drive=CANVAS + "Controls/Gears/GearDisplay/Drive",
                 Reverse=CANVAS + "Controls/Gears/GearDisplay/Reverse", Handle=handle,
                 steerButtons=CANVAS + "Controls/Steering/SteerButtons",
                 steeringWheel=CANVAS + "Controls/Steering/WheelControls"),
            comp("SpeedPublisher"),
            comp("IndicatorScript"),
        ]),
        obj("Speedometer", [comp("SpeedMeter", busSpeedText=CANVAS + "Dashboard/Speed",
                                 unitText=CANVAS + "Dashboard/SpeedCaption")]),
        obj("VehicleChoice", [comp("VehicleChoice")]),
        obj("HornSound", [comp("AudioSource", clip="horn", loop=True, playOnAwake=True, volume=0.9, enabled=False)]),
        obj("IndicatorSound", [comp("AudioSource", clip="indicator", loop=True, playOnAwake=True, volume=0.6,
                                    enabled=False)]),
    ]


# ------------------------------------------------------------------------------------- levels

def _route(n):
    if n == 4:
        return Route().straight(420)
    if n == 7:
        return Route().straight(170).curve(90, 40).straight(140).curve(-60, 35).straight(230)
    return (Route().straight(120).curve(90, 28).straight(90).curve(-90, 26).straight(70).curve(-70, 24)
            .straight(80).curve(70, 26).straight(160))


LEVELS = {
    # n: title, road width, stops (pick-up, drop-off distances), time, bay length, smooth camera
    4: dict(title="First Route", width=16.0, places=[(150, 360)], time=60, bay=16.0, smooth=False, bay_side=-1),
    7: dict(title="River Bend", width=12.0, places=[(110, 300), (470, 600)], time=40, bay=13.0, smooth=True),
    10: dict(title="Rush Hour", width=10.0, places=[(80, 230), (345, 455), (560, 640)], time=30, bay=11.0, smooth=True),
}


def _objective(n, cfg):
    k = len(cfg["places"])
    stops_text = "one stop" if k == 1 else "%d stops" % k
    return ["Pick up the passengers at %s (green)" % stops_text,
            "and drop them at the next orange bay.",
            "%d seconds a trip. Press D, hold GAS, steer, brake." % cfg["time"]]


def scene(name):
    n = int(name[len("Level"):])
    cfg = LEVELS[n]
    route = _route(n)
    width = cfg["width"]
    lane = width / 4
    sx, sz, sh = route.point(8, lane)
    cars = [bus(k, (sx, sz), sh, door_side=cfg.get("bay_side", 1)) for k in range(1, 5)]
    controls, handle = driving_controls()
    world = [
        mesh("Ground", "box", (0, -0.5, 300), scale=(1400, 1, 1400), color=GRASS,
             extra=[comp("BoxCollider")]),
        road(route, width),
        scenery(route, width, seed=n * 7919, keep_clear=[d for pair in cfg["places"] for d in pair]),
    # Level 4's bays lie in the other lane from the bus's start: reaching them takes steering.
    ] + stops(route, width, lane * cfg.get("bay_side", 1), cfg["places"], cfg["bay"]) + drive_objects(handle, cfg["smooth"])
    if n != 4:
        world.append(road_works(route, 60 if n == 7 else 40, width))
    camera_extra = [comp("SpeedCue")]
    if cfg["smooth"]:
        targets = {"target%d" % k: "%s/Bus%d" % (CARS, k) for k in range(1, 5)}
        camera_extra += [comp("CamSmoothFollow", target=CARS + "/Bus1", distance=13.0, height=5.5,
                             targetHeightRatio=0.35, heightDamping=3.0, rotationDamping=3.5, **targets)]
    objects = level_scene(
        n, title=cfg["title"], objective=_objective(n, cfg), level_time=cfg["time"], characters=cars,
        ragdolls=[wreck(k) for k in range(1, 5)], world=world, controls=controls, hud=dashboard(), total_hints=0,
        follow=dict(distance=12.0, height=5.0, damping=4.0), background=(0.55, 0.75, 0.95, 1),
        camera_extra=camera_extra, character_root=CARS, character_tag="Cars",
        follow_camera=not cfg["smooth"], parking_parent="Stops")
    for o in objects:
        if o["name"] == "CashPopUp":
            o["active"] = False  # no cash penalties on the road
    return objects
