// The one-axis swipe control of both sets: drags, the release decision, taps, clamps, Setup,
// the start-up warning and the finger path's edge cases.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/SwipeControl.h"
#include "gallery/second/SwipeControl.h"

using gallery::SwipeControlCore;
using rt::TouchPhase;

namespace {

// A control over (0, 0, 1000, 1000) at 100 plane units per value, resting on 2 of 0 ... 9.
std::string ControlScene(const std::string& type, const std::string& extra = "") {
    // skipAutoSetup leaves Setup to the test, so it runs at a known moment instead of after a
    // delay. `extra` joins the component's JSON object and must begin with a comma.
    return R"({"version":1,"objects":[{"name":"Swipe","components":[{"type":")" + type +
           R"(","skipAutoSetup":true,"partWidth":100,"startValue":2,"currentValue":2,"maxValue":9,
              "mouseRect":[0,0,1000,1000])" +
           extra + "}]}]}";
}

class SwipeControlTest : public gallery_test::GalleryFixture, public testing::WithParamInterface<const char*> {
protected:
    SwipeControlCore& Load(const std::string& extra = "") {
        SetScreen(1000, 1000);
        LoadJson(ControlScene(GetParam(), extra));
        auto* c = dynamic_cast<SwipeControlCore*>(Obj("Swipe")->components().front().get());
        // Setup turns the partWidth of 100 into the drag factor, so it must run before any pointer
        // input. It also puts the value on 2, where each test starts.
        c->Setup();
        Frame();
        return *c;
    }
};

TEST_P(SwipeControlTest, FlingSettlesOnTheValueTheMotionPointsAt) {
    SwipeControlCore& c = Load();
    PointerDown(500, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, 2.0f);
    EXPECT_TRUE(c.touched);
    // Dragging left raises the value: 10 units at 100 per value is 0.1. The press itself moved
    // nothing.
    PointerMove(490, 500);
    EXPECT_NEAR(c.smoothValue, 2.1f, 1e-5f);
    // The release frame drags to 2.3; with five entries the history mean is 2.02 and the
    // projection 2.58, with twenty the mean is 2.005 and the projection 2.595.
    PointerUp(470, 500);
    EXPECT_NEAR(c.smoothValue, 2.3f, 1e-5f);
    EXPECT_EQ(c.currentValue, 3);
    // The velocity is the lead of the released value over the history mean, 2.3 - 2.02 = 0.28 or
    // 2.3 - 2.005 = 0.295. Adding it to 2.3 once more gives the projection. The history length
    // depends on the set.
    EXPECT_NEAR(c.xVelocity, c.prevSmoothValue.size() == 5 ? 0.28f : 0.295f, 1e-5f);
    RunFor(3.0f);
    EXPECT_FLOAT_EQ(c.smoothValue, 3.0f);
}

TEST_P(SwipeControlTest, SlowReleaseSpringsBack) {
    SwipeControlCore& c = Load();
    PointerDown(500, 500);
    // 25 still frames fill even the twenty-entry history with 2, so the mean at release is 2 and
    // the projection is 2.1 + 0.1 = 2.2.
    for (int i = 0; i < 25; ++i) PointerMove(500, 500);
    // Projection 2.2 lies within 0.2 of 2.
    PointerUp(490, 500);
    EXPECT_EQ(c.currentValue, 2);
    EXPECT_EQ(c.xVelocity, 0.0f);
    Frame();
    EXPECT_LT(c.smoothValue, 2.1f);
    RunFor(3.0f);
    EXPECT_NEAR(c.smoothValue, 2.0f, 1e-4f);
}

TEST_P(SwipeControlTest, DragHoldsWithinAnOverScrollOfEitherEnd) {
    SwipeControlCore& c = Load();
    PointerDown(500, 500);
    PointerMove(1500, 500);
    // 1000 units to the right would bring 2 - 10 = -8. The drag is held at 0.12 beyond the first
    // value, and likewise beyond the last at 9 + 0.12. The pointer leaves the rectangle both
    // times, which doesn't end the drag.
    EXPECT_FLOAT_EQ(c.smoothValue, -0.12f);
    PointerMove(-1500, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, 9.12f);
}

// Where the press lands decides. The pointer later crosses the rectangle while held down, and that
// must not start a drag.
TEST_P(SwipeControlTest, PressOutsideTheRectangleStartsNoDrag) {
    SwipeControlCore& c = Load();
    PointerDown(1200, 500);
    PointerMove(500, 500);
    PointerMove(100, 500);
    EXPECT_FALSE(c.touched);
    PointerUp(100, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, 2.0f);
    EXPECT_EQ(c.currentValue, 2);
}

TEST_P(SwipeControlTest, TapsOnTheEdgesStepByOne) {
    struct Case {
        int start;
        float x0, x1;
        int after;
    };
    // Edge rectangles: the left and right halves of (0, 0, 1000, 1000).
    const Case cases[] = {
        {3, 700, 704, 4},  // 4 units apart on the right half: a tap
        {9, 700, 704, 9},  // at maxValue it stays
        {3, 300, 296, 2},  // on the left half
        {0, 300, 296, 0},  // at 0 it stays
        {3, 700, 706, 3},  // 6 units: a drag, whose release springs back
    };
    SwipeControlCore& c = Load();
    for (const Case& k : cases) {
        // Each case resets value, position and velocity, so the glide left by one release cannot
        // leak into the next.
        c.currentValue = k.start;
        c.smoothValue = float(k.start);
        c.xVelocity = 0;
        PointerDown(k.x0, 500);
        PointerUp(k.x1, 500);
        EXPECT_EQ(c.currentValue, k.after) << k.start << " " << k.x0 << " -> " << k.x1;
    }
}

// A move of 2 units counts as a tap, and on the right half it would step to 3 if edge switching
// were on.
TEST_P(SwipeControlTest, TapsDoNotStepWhenEdgeSwitchingIsOff) {
    SwipeControlCore& c = Load(R"(,"clickEdgeToSwitch":false)");
    PointerDown(700, 500);
    PointerUp(702, 500);
    EXPECT_EQ(c.currentValue, 2);
}

TEST_P(SwipeControlTest, SetupStartsTheGlideAtTheOldCurrentValue) {
    SwipeControlCore& c = Load();
    c.currentValue = 7;
    c.startValue = 3;
    // Setup moves smoothValue to the currentValue it finds, then replaces currentValue with
    // startValue, in that order. The control therefore glides from 7 to 3 rather than jumping.
    c.Setup();
    EXPECT_FLOAT_EQ(c.smoothValue, 7.0f);
    EXPECT_EQ(c.currentValue, 3);
    Frame();
    EXPECT_LT(c.smoothValue, 7.0f);
    EXPECT_GT(c.smoothValue, 3.0f);
}

TEST_P(SwipeControlTest, DisabledControlFreezes) {
    SwipeControlCore& c = Load();
    c.currentValue = 5;
    c.controlEnabled = false;
    // The time stamp must stand still as well as the value: a disabled control does no update at
    // all, even with currentValue 3 away.
    float stamp = c.realtimeStamp;
    Frames(10);
    EXPECT_FLOAT_EQ(c.smoothValue, 2.0f);
    EXPECT_EQ(c.realtimeStamp, stamp);
}

TEST_P(SwipeControlTest, GlideRunsOnRealTimeWhileTheGameIsFrozen) {
    SwipeControlCore& c = Load();
    // A time scale of 0 stops game time, yet the glide from 2 to 5 has to finish, as it would in a
    // paused menu.
    engine().SetTimeScale(0);
    c.currentValue = 5;
    RunFor(3.0f);
    EXPECT_FLOAT_EQ(c.smoothValue, 5.0f);
}

// A partWidth of 0 has to give a drag factor of 0, not a division by zero. The press then holds
// the glide where it is, and the release leaves the target at 6 instead of choosing one from the
// position.
TEST_P(SwipeControlTest, NoDragWidthMovesNothing) {
    SwipeControlCore& c = Load();
    c.partWidth = 0;
    c.currentValue = 2;
    c.Setup();
    // Set after Setup, which would have replaced it with startValue.
    c.currentValue = 6;  // mid-glide toward 6
    Frame();
    float at = c.smoothValue;
    PointerDown(500, 500);
    PointerMove(100, 500);
    PointerUp(50, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, at);
    EXPECT_EQ(c.currentValue, 6);
    EXPECT_EQ(c.partFactor, 0.0f);
}

// The parameter is the component's type name, which ControlScene writes into the JSON. Every
// TEST_P above therefore runs once for each set.
INSTANTIATE_TEST_SUITE_P(BothSets, SwipeControlTest, testing::Values("gallery.SwipeControl", "gallery2.SwipeControl"));

class SwipeStartUpTest : public gallery_test::GalleryFixture {};

TEST_F(SwipeStartUpTest, SetupRunsAfterAFifthOfAGameSecondWithTheWarningFirst) {
    LoadJson(R"({"version":1,"objects":[{"name":"Swipe","components":[{"type":"gallery.SwipeControl",
        "allowInput":false,"partWidth":50,"startValue":1,"currentValue":4,"maxValue":5}]}]})");
    auto* c = Comp<gallery::SwipeControl>("Swipe");
    // The warning appears as soon as the scene starts, well before the set-up. clickEdgeToSwitch
    // isn't in the JSON, so the message depends on it being on by default.
    Frame(0.1f);  // the scene starts at 0.1 s
    EXPECT_TRUE(
        log().Contains("You have enabled clickEdgeToSwitch, but it will not work because allowInput is disabled!"));
    // At 0.2 s just 0.1 s has passed since the start, so the values from the scene still stand.
    // The next frame completes the 0.2 s: the start value is taken over and the factor becomes 1 /
    // 50 = 0.02.
    Frame(0.1f);
    EXPECT_EQ(c->currentValue, 4);
    EXPECT_EQ(c->partFactor, 1.0f);
    Frame(0.1f);
    EXPECT_EQ(c->currentValue, 1);
    EXPECT_FLOAT_EQ(c->partFactor, 0.02f);
    // The edges come from the input rectangle, here all zero.
    EXPECT_EQ(c->leftEdgeRectForClickSwitch, (rt::Rect{0, 0, 0, 0}));
}

TEST_F(SwipeStartUpTest, GameTimeFreezeHoldsTheSetup) {
    LoadJson(R"({"version":1,"objects":[{"name":"Swipe","components":[{"type":"gallery2.SwipeControl",
        "partWidth":50,"startValue":1,"currentValue":4,"maxValue":5,"mouseRect":[0,0,100,40]}]}]})");
    auto* c = Comp<gallery2::SwipeControl>("Swipe");
    // The set-up waits on game time, unlike the glide. A full real second at scale 0 brings it no
    // nearer, and it runs soon after the scale returns to 1.
    engine().SetTimeScale(0);
    RunFor(1.0f);
    EXPECT_EQ(c->currentValue, 4);
    engine().SetTimeScale(1);
    RunFor(0.3f);
    EXPECT_EQ(c->currentValue, 1);
    // The edges are the two halves of the 100-wide input rectangle, split at x = 50.
    EXPECT_EQ(c->leftEdgeRectForClickSwitch, (rt::Rect{0, 0, 50, 40}));
    EXPECT_EQ(c->rightEdgeRectForClickSwitch, (rt::Rect{50, 0, 50, 40}));
    EXPECT_FALSE(
        log().Contains("You have enabled clickEdgeToSwitch, but it will not work because allowInput is disabled!"));
}

class FingerPathTest : public gallery_test::GalleryFixture {
protected:
    SwipeControlCore& Load(const char* type) {
        SetScreen(1000, 1000);
        LoadJson(ControlScene(type));
        auto* c = dynamic_cast<SwipeControlCore*>(Obj("Swipe")->components().front().get());
        c->Setup();
        Frame();
        return *c;
    }
};

TEST_F(FingerPathTest, MainSetFollowsFingersAndLogsEachTouch) {
    SwipeControlCore& c = Load("gallery.SwipeControl");
    Touch(1, TouchPhase::Began, 500, 500);
    EXPECT_TRUE(log().Contains("(500.0, 500.0) inside (x:0.00, y:0.00, width:1000.00, height:1000.00)?"));
    EXPECT_TRUE(log().Contains("hit!"));
    Touch(1, TouchPhase::Moved, 490, 500);
    Touch(1, TouchPhase::Ended, 470, 500);
    EXPECT_EQ(c.currentValue, 3);
    // 0.28 is the five-entry result of the same motion made with the pointer, so the finger path
    // must share that release decision. The finger's start area is back at 0 once it lifts.
    EXPECT_NEAR(c.xVelocity, 0.28f, 1e-5f);
    EXPECT_EQ(c.fingerStartArea[1], 0);
}

TEST_F(FingerPathTest, CancelledTouchKeepsTheValue) {
    SwipeControlCore& c = Load("gallery.SwipeControl");
    Touch(0, TouchPhase::Began, 500, 500);
    Touch(0, TouchPhase::Moved, 300, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, 4.0f);
    // Unlike a normal release, a cancel takes no new value from the motion: currentValue is still
    // 2 although the drag had reached 4, and the control glides back.
    Touch(0, TouchPhase::Canceled, 300, 500);
    EXPECT_EQ(c.currentValue, 2);
    RunFor(3.0f);
    EXPECT_NEAR(c.smoothValue, 2.0f, 1e-4f);
}

TEST_F(FingerPathTest, FingersBeyondTheTableAreNotFollowed) {
    SwipeControlCore& c = Load("gallery.SwipeControl");
    // Finger ids index a table, fingerStartArea, so ids past its end and negative ones must be
    // ignored rather than used as an index. The missing "hit!" shows that they don't get as far as
    // the rectangle test.
    for (int finger : {5, 9, -1}) {
        Touch(finger, TouchPhase::Began, 500, 500);
        Touch(finger, TouchPhase::Moved, 200, 500);
        EXPECT_FALSE(c.touched) << finger;
        Touch(finger, TouchPhase::Ended, 100, 500);
        EXPECT_EQ(c.currentValue, 2) << finger;
        EXPECT_FLOAT_EQ(c.smoothValue, 2.0f) << finger;
    }
    EXPECT_FALSE(log().Contains("hit!"));
}

// The second set reads the pointer only; a real finger (a touch slot from 1, as the window
// gives them) drives the pointer, so it still swipes, once.
TEST_F(FingerPathTest, SecondSetFollowsTheFirstFingerThroughThePointer) {
    SwipeControlCore& c = Load("gallery2.SwipeControl");
    Touch(1, TouchPhase::Began, 500, 500);
    Touch(1, TouchPhase::Moved, 300, 500);
    EXPECT_TRUE(c.touched);
    EXPECT_FLOAT_EQ(c.smoothValue, 4.0f);
    EXPECT_TRUE(log().Lines().empty());  // no finger path, no per-touch log
    Touch(1, TouchPhase::Ended, 300, 500);
    // A history of five gives a mean of 2.4 and a projection of 5.6, one of twenty gives 2.1 and
    // 5.9. Either way the result is 6.
    EXPECT_EQ(c.currentValue, 6);  // let go while moving: it glides on
    // A second finger does not take the pointer from the first.
    Touch(1, TouchPhase::Began, 500, 500);
    // Taken while the first finger holds the control, so any change after this could come only
    // from the second finger's 800-unit swipe.
    const float held = c.smoothValue;
    Touch(2, TouchPhase::Began, 900, 500);
    Touch(2, TouchPhase::Moved, 100, 500);
    EXPECT_FLOAT_EQ(c.smoothValue, held);
}

}  // namespace
