// A gamepad is played as the keyboard: each part of the pad holds the keys the game already
// reads, so the driving axes, the lane changes and back work from a pad unchanged.
#include "app/Gamepad.h"

#include <gtest/gtest.h>

#include <set>

#include "Fixture.h"
#include "vehicle/DrivingKeys.h"

namespace {

using app::PadState;
using rt::Key;

// Turns the flags of app::PadHeldKeys into a set, index i standing for Key(i). Comparing whole
// sets makes a case fail on an extra key as well as on a missing one.
std::set<Key> Held(const PadState& pad) {
    const app::PadKeys keys = app::PadHeldKeys(pad);
    std::set<Key> held;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) held.insert(Key(i));
    return held;
}

TEST(Gamepad, EachPartOfThePadHoldsItsKeys) {
    struct Case {
        const char* what;
        PadState pad;
        std::set<Key> held;
    };
    // Builds a case's pad from one at rest, so each case states only what differs.
    auto pad = [](auto set) {
        PadState p;
        set(p);
        return p;
    };
    // The stick's axes count separately, so 0.7 and -0.7 hold two keys. A stick exactly at the
    // threshold counts while 0.49 does not; a trigger holds its key at 0.5 but not at 0.29.
    // Opposite triggers do not cancel each other here: both keys are held.
    const Case cases[] = {
        {"a pad at rest", {}, {}},
        {"stick left", pad([](PadState& p) { p.stickX = -1; }), {Key::Left}},
        {"stick right at the threshold", pad([](PadState& p) { p.stickX = app::kPadStickThreshold; }), {Key::Right}},
        {"stick barely off centre", pad([](PadState& p) { p.stickX = 0.49f, p.stickY = -0.49f; }), {}},
        {"stick up (y grows downward)", pad([](PadState& p) { p.stickY = -0.8f; }), {Key::Up}},
        {"stick down", pad([](PadState& p) { p.stickY = 0.8f; }), {Key::Down}},
        {"stick to a corner", pad([](PadState& p) { p.stickX = 0.7f, p.stickY = -0.7f; }), {Key::Right, Key::Up}},
        {"d-pad left", pad([](PadState& p) { p.dpadLeft = true; }), {Key::Left}},
        {"d-pad right", pad([](PadState& p) { p.dpadRight = true; }), {Key::Right}},
        {"d-pad up", pad([](PadState& p) { p.dpadUp = true; }), {Key::Up}},
        {"d-pad down", pad([](PadState& p) { p.dpadDown = true; }), {Key::Down}},
        {"d-pad and stick the same way hold one key",
         pad([](PadState& p) { p.dpadLeft = true, p.stickX = -1; }),
         {Key::Left}},
        {"A presses", pad([](PadState& p) { p.a = true; }), {Key::Return}},
        {"B is back", pad([](PadState& p) { p.b = true; }), {Key::Escape}},
        {"right trigger is GAS", pad([](PadState& p) { p.rightTrigger = 1; }), {Key::Up}},
        {"left trigger is BRAKE", pad([](PadState& p) { p.leftTrigger = 0.5f; }), {Key::Down}},
        {"a trigger barely touched", pad([](PadState& p) { p.rightTrigger = 0.29f; }), {}},
        {"both triggers", pad([](PadState& p) { p.leftTrigger = 1, p.rightTrigger = 1; }), {Key::Up, Key::Down}},
    };
    for (const Case& c : cases) EXPECT_EQ(Held(c.pad), c.held) << c.what;
}

// The pad's keys drive the game's driving axes as the keyboard's do.
class GamepadDriving : public testing_support::EngineFixture {};

TEST_F(GamepadDriving, StickAndTriggersSteerAndWorkThePedals) {
    LoadJson(R"({"version": 1, "objects": []})");
    auto& input = *engine().Get<rt::Input>();
    app::PadKeys held{};
    // Queues key events only for what changed since the last state, then runs a frame so the input
    // takes them in. Between the first two states below, Left and Up are released while Right and
    // Down are pressed.
    auto play = [&](const PadState& pad) {
        const app::PadKeys keys = app::PadHeldKeys(pad);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == held[i]) continue;
            if (keys[i])
                input.QueueKeyDown(Key(i));
            else
                input.QueueKeyUp(Key(i));
        }
        // Without this the next call would compare against a stale state and never queue the
        // releases.
        held = keys;
        Frame();
    };
    PadState pad;
    pad.stickX = -0.9f;
    pad.rightTrigger = 1;
    play(pad);
    // The axis reads a full -1 although the stick is at -0.9, since the pad passes on held keys,
    // not amounts.
    EXPECT_EQ(input.GetAxis(driving_keys::kSteer), -1.0f);
    EXPECT_EQ(input.GetAxis(driving_keys::kPedal), 1.0f);
    // Clearing the whole pad lets go of the stick and right trigger in the same frame; otherwise
    // opposite keys would be held together.
    pad = {};
    pad.dpadRight = true;
    pad.leftTrigger = 1;
    play(pad);
    EXPECT_EQ(input.GetAxis(driving_keys::kSteer), 1.0f);
    EXPECT_EQ(input.GetAxis(driving_keys::kPedal), -1.0f);
    // A pad at rest differs from the last state in Right and Down, so both are released and the
    // axes return to zero.
    play({});
    EXPECT_EQ(input.GetAxis(driving_keys::kSteer), 0.0f);
    EXPECT_EQ(input.GetAxis(driving_keys::kPedal), 0.0f);
}

}  // namespace
