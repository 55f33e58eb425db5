// The on-screen joystick follows the finger within its radius and writes its axes every frame
// under the keys its scene names.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"

namespace {

// Loads a fresh pad scene before each test; pointer events are queued first, and the following
// Frame lets the joystick act on them before the store is read.
class JoystickTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Pad", "components": [{"type": "UiRect", "anchor": [0.2, 0.3], "sizeDelta": [160, 160]},
                                           {"type": "Image"}, {"type": "Joystick", "knob": "Canvas/Pad/Knob", "radius": 60,
                                            "horizontalKey": "PadX", "verticalKey": "PadY"}],
             "children": [{"name": "Knob", "components": [{"type": "UiRect", "sizeDelta": [60, 60]}, {"type": "Image"}]}]}]}]})");
        // The first test relies on this frame: it has the pad write its resting zeros before any
        // touch.
        Frame(0.02f);
        centre = Comp<rt::UiRect>("Canvas/Pad")->ScreenCenter();
    }
    rt::Input& input() { return *engine().Get<rt::Input>(); }
    rt::Vec2 centre;
};

TEST_F(JoystickTest, AxesFollowTheFingerClampedToTheRadiusAndReturnToZero) {
    // The fallback of 9 differs from the expected 0, so a key that was never written fails here.
    EXPECT_EQ(store().GetFloat("PadX", 9.0f), 0.0f) << "written from the first frame";
    // 30 right of centre with a radius of 60 gives 30 / 60 = 0.5.
    input().QueuePointerDown(centre + rt::Vec2{30, 0});
    Frame(0.02f);
    EXPECT_FLOAT_EQ(store().GetFloat("PadX"), 0.5f);
    EXPECT_FLOAT_EQ(store().GetFloat("PadY"), 0.0f);
    // 300 down is five radii, so the axis stops at -1 and the knob at -60.
    input().QueuePointerMove(centre + rt::Vec2{0, -300});
    Frame(0.02f);
    EXPECT_FLOAT_EQ(store().GetFloat("PadX"), 0.0f);
    EXPECT_FLOAT_EQ(store().GetFloat("PadY"), -1.0f);
    EXPECT_EQ(Comp<rt::UiRect>("Canvas/Pad/Knob")->anchoredPosition, (rt::Vec2{0, -60}));
    // The release is still far from the centre, so the zeros below come from letting go, not from
    // the finger's position.
    input().QueuePointerUp(centre + rt::Vec2{0, -300});
    Frame(0.02f);
    EXPECT_FLOAT_EQ(store().GetFloat("PadY"), 0.0f);
    EXPECT_EQ(Comp<rt::UiRect>("Canvas/Pad/Knob")->anchoredPosition, (rt::Vec2{0, 0}));
}

TEST_F(JoystickTest, NamesNoKeysOfItsOwn) {
    LoadJson(R"({"version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Pad", "components": [{"type": "UiRect", "sizeDelta": [160, 160]}, {"type": "Image"},
                                       {"type": "Joystick", "radius": 60}]}]}]})");
    Frame(0.02f);
    auto* pad = Comp<rt::Joystick>("Canvas/Pad");
    // This pad has no anchor of its own, so its centre is read again instead of using the one
    // saved in SetUp.
    input().QueuePointerDown(Comp<rt::UiRect>("Canvas/Pad")->ScreenCenter() + rt::Vec2{-60, 0});
    Frame(0.02f);
    EXPECT_FLOAT_EQ(pad->value().x, -1.0f);
    // The two entries are PadX and PadY, left by the SetUp scene; the store outlives the second
    // load.
    EXPECT_EQ(store().All().size(), 2u) << "a scene that names no keys stores nothing";
    EXPECT_EQ(store().GetFloat("PadX"), 0.0f) << "the first scene's pad wrote it; this one does not";
}

}  // namespace
