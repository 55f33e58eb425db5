"""Small helpers to write the game's scene files (content/scenes/*.json).

Run `python3 tools/scenes/build.py` after changing a scene description; the JSON it writes is
committed, so building and playing the game needs no Python.
"""
import json
import os

CONTENT = os.path.join(os.path.dirname(__file__), "..", "..", "content")


def obj(name, components=(), children=(), active=True, tag=None, position=None, rotation=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def rect(x=0, y=0, w=100, h=100, anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return comp("UiRect", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], anchoredPosition=[0, 0])
    return comp("UiRect", anchor=list(anchor), anchoredPosition=[x, y], sizeDelta=[w, h], pivot=list(pivot))


def canvas(name="Canvas", children=(), order=0, keys=True):
    """A screen's UI root. Its rectangles are pinned to the nearer screen edge (see `pinned`).
    `keys`: its buttons can be moved between with the arrow keys (a gamepad) and pressed with
    Return."""
    components = [comp("Canvas", sortOrder=order)] + ([comp("KeyNavigation")] if keys else [])
    return obj(name, components, pinned(children))


def panel(name, children=(), color=(0, 0, 0, 0.6), active=True, x=0, y=0, w=960, h=540, sprite=None, stretch=False):
    img = comp("Image", color=list(color))
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rect(x, y, w, h, stretch=stretch), img], children, active=active)


def label(name, text, x=0, y=0, w=300, h=40, size=24, color=(1, 1, 1, 1), anchor=(0.5, 0.5), align=4, active=True):
    return obj(name, [rect(x, y, w, h, anchor=anchor), comp("Text", text=text, fontSize=size, color=list(color), alignment=align)],
               active=active)


def image(name, sprite=None, x=0, y=0, w=100, h=100, color=(1, 1, 1, 1), anchor=(0.5, 0.5), active=True, target=True,
          children=()):
    img = comp("Image", color=list(color), raycastTarget=target)
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rect(x, y, w, h, anchor=anchor), img], children, active=active)


def button(name, text, target, op, arg=None, x=0, y=0, w=220, h=56, sprite="button_gold", color=(1, 1, 1, 1),
           anchor=(0.5, 0.5), size=24, active=True, text_color=(0.1, 0.1, 0.15, 1), children=()):
    binding = {"target": target, "op": op}
    if arg is not None:
        binding["arg"] = arg
    kids = [label("Label", text, 0, 0, w, h, size=size, color=text_color)] if text else []
    kids += list(children)
    return obj(name, [rect(x, y, w, h, anchor=anchor), comp("Image", sprite=sprite, color=list(color)),
                      comp("Button", onClick=[binding])], kids, active=active)


def sound(name, clip, loop=False, play=False, volume=1.0):
    return obj(name, [comp("AudioSource", clip=clip, loop=loop, playOnAwake=play, volume=volume)])


def music_setting(music):
    """A screen's music that follows the music setting."""
    music["components"].append(comp("MusicSetting"))
    return music


def camera(name="Main Camera", position=(0, 3, -8), rotation=(15, 0, 0), ortho=False, size=5, background=(0.45, 0.62, 0.85, 1),
           extra=()):
    c = comp("Camera", orthographic=ortho, orthographicSize=size, background=list(background))
    return obj(name, [c] + list(extra), tag="MainCamera", position=position, rotation=rotation)


def mesh(name, shape, position, scale=(1, 1, 1), color=(0.8, 0.8, 0.8, 1), extra=(), children=(), tag=None, rotation=None,
         active=True):
    return obj(name, [comp("MeshRenderer", shape=shape, color=list(color))] + list(extra), children, tag=tag,
               position=position, scale=scale, rotation=rotation, active=active)


def write(name, objects, templates=()):
    scene = {"version": 1, "objects": list(objects)}
    if templates:
        scene["templates"] = list(templates)
    path = os.path.join(CONTENT, "scenes", name + ".json")
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    return path


def write_list(names):
    with open(os.path.join(CONTENT, "scenes.json"), "w") as f:
        json.dump({"version": 1, "scenes": list(names)}, f, indent=2)
        f.write("\n")


def with_components(o, *components):
    """The object `o` with more components after its own."""
    o["components"] = list(o.get("components", [])) + list(components)
    return o


# Offsets beyond these (canvas units from the centre) put a rectangle at the nearer edge.
PIN_X = 160
PIN_Y = 150


def _stretched(o):
    for c in o.get("components", []):
        if c["type"] == "UiRect" and c.get("anchorMin") == [0, 0] and c.get("anchorMax") == [1, 1]:
            return True
    return False


def pinned(objects, ref_w=960, ref_h=540):
    """The objects with each centre-anchored rectangle moved to the anchor of the nearer screen
    edge or corner, its place on the 960 x 540 reference kept: on wider or taller screens the
    side controls spread to the edges while the middle stays in the middle. Goes on into the
    children of stretched objects (full-screen groups), whose rectangle is the screen's."""
    for o in objects:
        for c in o.get("components", []):
            if c["type"] != "UiRect" or c.get("anchor") != [0.5, 0.5]:
                continue
            x, y = c.get("anchoredPosition", [0, 0])
            ax = 0 if x < -PIN_X else 1 if x > PIN_X else 0.5
            ay = 0 if y < -PIN_Y else 1 if y > PIN_Y else 0.5
            c["anchor"] = [ax, ay]
            c["anchoredPosition"] = [x - (ax - 0.5) * ref_w, y - (ay - 0.5) * ref_h]
        if _stretched(o):
            pinned(o.get("children", []), ref_w, ref_h)
    return list(objects)
