#pragma once
// A gamepad played as the keyboard: the pad's state becomes the keys it holds, so the game reads
// a pad exactly as it reads the keys (the driving axes, the lane changes, back). The stick and
// the d-pad are the arrows, A is Return, B is Escape (back), the right trigger is GAS (Up) and
// the left one BRAKE (Down).
#include <array>

#include "engine/input/Input.h"

namespace app {

// One pad as read this frame. Stick axes -1..1 with +y down (as SDL and the browser give them),
// triggers 0..1.
struct PadState {
    float stickX = 0, stickY = 0;
    bool dpadLeft = false, dpadRight = false, dpadUp = false, dpadDown = false;
    bool a = false, b = false;
    float leftTrigger = 0, rightTrigger = 0;
};

// How far the stick leans, or a trigger is pulled, before it holds its key.
inline constexpr float kPadStickThreshold = 0.5f;
inline constexpr float kPadTriggerThreshold = 0.3f;

using PadKeys = std::array<bool, size_t(rt::Key::Count)>;

// The keys the pad holds.
PadKeys PadHeldKeys(const PadState& pad);

}  // namespace app
