/*
 * Builds a fresh array of held keys from one pad reading and keeps nothing between calls.
 */
#include "app/Gamepad.h"

namespace app {

PadKeys PadHeldKeys(const PadState& pad) {
    PadKeys keys{};
    // ORs into the slot because Up and Down are each held twice: a released trigger must not clear
    // the stick's Up.
    auto hold = [&](rt::Key k, bool on) { keys[size_t(k)] = keys[size_t(k)] || on; };
    hold(rt::Key::Left, pad.dpadLeft || pad.stickX <= -kPadStickThreshold);
    hold(rt::Key::Right, pad.dpadRight || pad.stickX >= kPadStickThreshold);
    hold(rt::Key::Up, pad.dpadUp || pad.stickY <= -kPadStickThreshold);
    hold(rt::Key::Down, pad.dpadDown || pad.stickY >= kPadStickThreshold);
    hold(rt::Key::Up, pad.rightTrigger >= kPadTriggerThreshold);
    hold(rt::Key::Down, pad.leftTrigger >= kPadTriggerThreshold);
    hold(rt::Key::Return, pad.a);
    hold(rt::Key::Escape, pad.b);
    return keys;
}

}  // namespace app
