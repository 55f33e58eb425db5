"""Writes every scene file of the game and the build's scene list (content/scenes.json).

Each scene is described by a module of this folder: `scene(name)` returns its objects, and
`templates(name)`, when present, its templates.
"""
import importlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import comp, obj, write, write_list  # noqa: E402

# Every scene carries the capture tool: the F key saves the screen.
CAPTURE = obj("ScreenCapture", [comp("ScreenShotScript", resolutionX=1)])

# In build order: the first scene opens when the game starts.
SCENES = [
    ("MainMenu", "main_menu"),
    ("BusSelection", "garage"),
    ("LevelSelection", "level_select"),
] + [("Level%d" % n, "levels") for n in range(1, 11)] + [
    ("PictureGame", "picture_game"),
    ("Gallery", "gallery"),
    ("GalleryXY", "gallery"),
    ("Gallery3D", "gallery"),
    ("GalleryCredits", "gallery"),
]


def main():
    names = []
    for name, module in SCENES:
        try:
            m = importlib.import_module(module)
        except ModuleNotFoundError:
            print("skipping %s: no module %s yet" % (name, module))
            continue
        objects = m.scene(name)
        if objects is None:
            continue
        templates = m.templates(name) if hasattr(m, "templates") else ()
        write(name, list(objects) + [CAPTURE], templates)
        names.append(name)
    write_list(names)
    print("wrote %d scenes" % len(names))


if __name__ == "__main__":
    main()
