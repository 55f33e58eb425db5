// The pointer and the fingers as one picture, the same headless and in the window: a tap lands
// in the frame it is made, a finger drives the pointer, an advert over the game takes every
// press, and a scene load starts with no finger down.
#include "Fixture.h"
#include "engine/input/Input.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Ui.h"

namespace {

using rt::TouchPhase;

class InputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "B", "components": [{"type": "UiRect", "sizeDelta": [100, 100]}, {"type": "Image"},
                                         {"type": "Button"}]}]}]})");
        button = Comp<rt::Button>("Canvas/B");
    }
    rt::Input& in() { return *engine().Get<rt::Input>(); }
    const rt::Touch* Finger(int id) {
        for (const rt::Touch& t : in().touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    static constexpr rt::Vec2 kCentre{480, 270};
    rt::Button* button = nullptr;
};

TEST_F(InputTest, ATapInOneFrameClicksAndItsFingerBeginsBeforeItEnds) {
    // A replay's tap: down and up before one frame. The pointer is finger 0 as well; that finger
    // must show Began (every reader of touches sees it start) and end on the next frame.
    in().QueuePointerDown(kCentre);
    in().QueuePointerUp(kCentre);
    Frame();
    EXPECT_EQ(button->clickCount, 1);
    EXPECT_TRUE(in().pointerDown());
    EXPECT_TRUE(in().pointerUp());
    ASSERT_NE(Finger(0), nullptr);
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);
    EXPECT_EQ(in().pointerFinger(), 0);
    EXPECT_TRUE(Finger(0)->mirrorsPointer && Finger(0)->fromMouse) << "the touch says it is the mouse's";
    Frame();
    ASSERT_NE(Finger(0), nullptr);
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(button->clickCount, 1);  // the pointer's finger is not pressed a second time
    Frame();
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_EQ(in().pointerFinger(), -1);
}

TEST_F(InputTest, TheFirstFingerDrivesThePointerAndOthersStayFingers) {
    in().QueueTouch(2, TouchPhase::Began, {100, 100});
    Frame();
    EXPECT_TRUE(in().pointerDown());
    EXPECT_EQ(in().pointerPosition(), (rt::Vec2{100, 100}));
    EXPECT_EQ(in().pointerFinger(), 2);
    EXPECT_FALSE(in().pointerFromMouse());
    in().QueueTouch(5, TouchPhase::Began, {700, 400});
    in().QueueTouch(2, TouchPhase::Moved, {150, 120});
    Frame();
    EXPECT_EQ(in().touchCount(), 2);  // every finger is still seen
    ASSERT_NE(Finger(2), nullptr);
    ASSERT_NE(Finger(5), nullptr);
    EXPECT_TRUE(Finger(2)->mirrorsPointer) << "the finger driving the pointer says so";
    EXPECT_FALSE(Finger(2)->fromMouse);
    EXPECT_FALSE(Finger(5)->mirrorsPointer) << "another finger stays a finger";
    EXPECT_EQ(in().pointerPosition(), (rt::Vec2{150, 120}));
    EXPECT_FALSE(in().pointerDown());
    in().QueueTouch(2, TouchPhase::Ended, kCentre);
    Frame();
    EXPECT_TRUE(in().pointerUp());
    EXPECT_FALSE(in().pointerHeld());
    // The finger's tap clicked the button once, through the pointer.
    in().QueueTouch(5, TouchPhase::Ended, {700, 400});
    in().QueueTouch(3, TouchPhase::Began, kCentre);
    Frame();
    in().QueueTouch(3, TouchPhase::Ended, kCentre);
    Frame();
    EXPECT_EQ(button->clickCount, 1);
    // Finger 0 is the pointer's own: its touches never drive the pointer.
    Frames(2);
    in().QueueTouch(0, TouchPhase::Began, {10, 10});
    Frame();
    EXPECT_FALSE(in().pointerHeld());
}

TEST_F(InputTest, AShowingAdvertTakesEveryPressAndFreezesTheGame) {
    auto& ads = *engine().Get<rt::Adverts>();
    ads.SetAutoFinish(false);
    ads.SetVideoReady(true);
    in().QueuePointerDown(kCentre);  // held when the advert comes up
    Frame();
    ads.ShowVideo();
    const double gameTime = engine().time().time;
    Frame();
    EXPECT_TRUE(in().canceled());
    EXPECT_FALSE(in().pointerHeld());
    in().QueuePointerUp(kCentre);
    in().QueueTouch(4, TouchPhase::Began, kCentre);
    in().QueueKeyDown(rt::Key::Escape);
    Frames(3);
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_FALSE(in().GetKeyDown(rt::Key::Escape));
    EXPECT_EQ(button->clickCount, 0);  // the held press is not released onto the button
    EXPECT_EQ(engine().time().time, gameTime);
    ads.Finish(rt::ShowResult::Finished);
    Frame();
    EXPECT_GT(engine().time().time, gameTime);
    in().QueuePointerDown(kCentre);
    in().QueuePointerUp(kCentre);
    Frame();
    EXPECT_EQ(button->clickCount, 1);
}

TEST_F(InputTest, ASceneLoadStartsWithNoFingerDown) {
    in().QueueTouch(1, TouchPhase::Began, {100, 100});
    Frame();
    LoadJson(R"({"version": 1, "objects": []})", "Next");
    in().QueueTouch(1, TouchPhase::Ended, {300, 100});
    Frame();
    EXPECT_EQ(in().touchCount(), 0);  // an end without a beginning reaches nobody
}

// An axis the game declares: its up keys less its down keys, a press counting in its own frame.
TEST_F(InputTest, ADeclaredAxisReadsItsKeys) {
    static const rt::Input::Axis axis = rt::Input::DeclareAxis({rt::Key::K, rt::Key::Num1}, {rt::Key::J});
    struct Case {
        const char* what;
        std::vector<rt::Key> down, up;  // queued this frame
        float expected;
    };
    const Case cases[] = {
        {"nothing held", {}, {}, 0.0f},
        {"an up key", {rt::Key::K}, {}, 1.0f},
        {"both up keys count once", {rt::Key::Num1}, {}, 1.0f},
        {"a down key against them", {rt::Key::J}, {}, 0.0f},
        {"the up keys let go", {}, {rt::Key::K, rt::Key::Num1}, -1.0f},
        {"all let go", {}, {rt::Key::J}, 0.0f},
        {"a key of no axis", {rt::Key::Z}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        for (rt::Key k : c.down) in().QueueKeyDown(k);
        for (rt::Key k : c.up) in().QueueKeyUp(k);
        Frame();
        EXPECT_EQ(in().GetAxis(axis), c.expected) << c.what;
    }
    EXPECT_EQ(in().GetAxis(rt::Input::Axis()), 0.0f) << "a default axis";
}

}  // namespace
