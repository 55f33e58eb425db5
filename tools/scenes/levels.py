"""Level1 .. Level10: the lane-runner levels come from runner_levels, the driving levels (4, 7
and 10) from driving_levels once that module exists; until then those levels are not written."""
import importlib

import runner_levels

RUNNER_LEVELS = {1, 2, 3, 5, 6, 8, 9}
DRIVING_LEVELS = {4, 7, 10}


def _driving():
    try:
        return importlib.import_module("driving_levels")
    except ModuleNotFoundError as e:
        if e.name != "driving_levels":
            raise
        return None


def scene(name):
    n = int(name[len("Level"):])
    if n in RUNNER_LEVELS:
        return runner_levels.scene(name)
    if n in DRIVING_LEVELS:
        m = _driving()
        return m.scene(name) if m else None
    return None


def templates(name):
    n = int(name[len("Level"):])
    if n in DRIVING_LEVELS:
        m = _driving()
        if m and hasattr(m, "templates"):
            return m.templates(name)
    return ()
