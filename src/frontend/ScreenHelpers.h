#pragma once
// Small pieces the front-end screens share beyond the level scripts' helpers: whether an
// optional object is shown, and a cash balance in a label.
#include <cstdint>
#include <string>

#include "level/LevelHelpers.h"
#include "engine/ui/Ui.h"

namespace frontend {

inline bool IsShown(const rt::SceneObject* obj) { return obj && obj->activeSelf(); }

// Writes a cash balance as plain decimal, with one leading blank when `leadingBlank` is set
// (the way the screens show the balance when they open).
inline void ShowCash(rt::Text* label, int32_t cash, bool leadingBlank) {
    level::SetLabel(label, (leadingBlank ? " " : "") + std::to_string(cash));
}

}  // namespace frontend
