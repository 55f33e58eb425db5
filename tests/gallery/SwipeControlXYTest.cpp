// The two-axis swipe control of both sets: the dead zone, taps, per-axis releases, the
// warnings and the edge cases of the finger table and of zero steps.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/SwipeControlXY.h"
#include "gallery/second/SwipeControlXY.h"

using gallery::SwipeControlXYCore;
using rt::TouchPhase;

namespace {

// Drives the two-axis swipe control with simulated touches and checks which values it shows and
// which it settles on. Load builds a scene holding one control, sets it up and runs a frame;
// Stroke or single Touch calls then move a finger, and the tests read the control's fields
// directly. A drag shows at once in `smoothValue`, while `currentValue` is the whole value chosen
// at the release, towards which later frames glide. Dragging right lowers x and dragging left
// raises it.
class SwipeControlXYTest : public gallery_test::GalleryFixture {
protected:
    // A control over (0, 0, 1000, 1000), 200 units per value on x and 50 on y, resting on (1, 1).
    SwipeControlXYCore& Load(const std::string& type, const std::string& extra = "") {
        SetScreen(1000, 1000);
        // `extra` is pasted straight behind the activeArea array, so it must be empty or begin
        // with a comma, as `,"bufferZone":0.5` does.
        LoadJson(R"({"version":1,"objects":[{"name":"Swipe","components":[{"type":")" + type +
                 R"(","skipAutoSetup":true,"startValue":[1,1],"currentValue":[1,1],"activeArea":[0,0,1000,1000])" +
                 extra + "}]}]}");
        // The cast goes to the base both sets share, so one helper serves either; `type` must name
        // a control derived from it.
        auto* c = dynamic_cast<SwipeControlXYCore*>(Obj("Swipe")->components().front().get());
        c->Setup();
        Frame();
        return *c;
    }
    // A touch that comes down at (500, 500), moves `dx` to the right and lifts there.
    void Stroke(int finger, float dx, float dy = 0) {
        Touch(finger, TouchPhase::Began, 500, 500);
        Touch(finger, TouchPhase::Moved, 500 + dx, 500 + dy);
        // The lift repeats the last Moved position, so a stroke's full offset is both the release
        // value and the newest history entry.
        Touch(finger, TouchPhase::Ended, 500 + dx, 500 + dy);
    }
};

TEST_F(SwipeControlXYTest, DeadZoneAndTapsInBothSets) {
    struct Case {
        const char* type;
        float dx;
        bool flips;
    };
    const Case cases[] = {
        {"gallery.SwipeControlXY", 12, false},  // beyond 10 units: a release that changes nothing
        {"gallery.SwipeControlXY", 8, true},
        {"gallery2.SwipeControlXY", 12, true},  // within 15 units always taps
        {"gallery2.SwipeControlXY", 8, true},
    };
    for (const Case& k : cases) {
        // googletest has already run SetUp once before the body; running it again per case keeps
        // one case's control out of the next.
        SetUp();
        SwipeControlXYCore& c = Load(k.type);
        Stroke(0, k.dx);
        // A new control starts unselected, so after a single stroke the flag itself tells whether
        // the stroke counted as a tap.
        EXPECT_EQ(c.selected, k.flips) << k.type << " " << k.dx;
        EXPECT_EQ(c.smoothValue, (rt::Vec2{1, 1})) << k.type << " " << k.dx;
        EXPECT_EQ(c.currentValue, (rt::Vec2{1, 1})) << k.type << " " << k.dx;
    }
}

TEST_F(SwipeControlXYTest, LeavingTheDeadZoneJumpsToTheFullOffset) {
    SwipeControlXYCore& c = Load("gallery.SwipeControlXY");
    Touch(0, TouchPhase::Began, 500, 500);
    // Exactly 10 units is still inside the dead zone; only a longer offset starts the drag.
    Touch(0, TouchPhase::Moved, 510, 500);
    EXPECT_EQ(c.smoothValue, (rt::Vec2{1, 1}));
    Touch(0, TouchPhase::Moved, 520, 500);
    // The whole 20 units count: 1 - 20 / 200 = 0.9. Counting only the part past the dead zone
    // would give 0.95.
    EXPECT_FLOAT_EQ(c.smoothValue.x, 0.9f);
    EXPECT_FLOAT_EQ(c.smoothValue.y, 1.0f);
}

TEST_F(SwipeControlXYTest, DiagonalFlingSettlesOneAxisAndSpringsBackOnTheOther) {
    SwipeControlXYCore& c = Load("gallery.SwipeControlXY");
    Touch(0, TouchPhase::Began, 500, 500);
    Touch(0, TouchPhase::Moved, 460, 498);
    // x: 1 + 60 / 200 = 1.3, history mean (1.2 + 4 x 1) / 5 = 1.04: projection 1.56 settles on 2.
    // y: 1 + 4 / 50 = 1.08, projection 1.112 springs back to 1.
    Touch(0, TouchPhase::Ended, 440, 496);
    EXPECT_EQ(c.currentValue, (rt::Vec2{2, 1}));
    // The glide starts with the release value less the history mean, 1.3 - 1.04; the axis that
    // springs back starts from rest.
    EXPECT_NEAR(c.xVelocity, 0.26f, 1e-5f);
    EXPECT_EQ(c.yVelocity, 0.0f);
    // The release only picks the target; it takes frames to bring `smoothValue` there.
    RunFor(3.0f);
    EXPECT_NEAR(c.smoothValue.x, 2.0f, 1e-4f);
    EXPECT_NEAR(c.smoothValue.y, 1.0f, 1e-4f);
}

TEST_F(SwipeControlXYTest, BufferZoneOfTheSecondSet) {
    SwipeControlXYCore& c = Load("gallery2.SwipeControlXY", R"(,"bufferZone":0.5)");
    Touch(0, TouchPhase::Began, 500, 500);
    EXPECT_TRUE(log().Contains("hit!"));
    Touch(0, TouchPhase::Moved, 1000, 500);
    // Unbounded, the drag would reach 1 - 500 / 200 = -1.5; the buffer zone stops it half a value
    // below 0.
    EXPECT_FLOAT_EQ(c.smoothValue.x, -0.5f);
}

TEST_F(SwipeControlXYTest, FingersBeyondTheTableAreNotFollowed) {
    for (auto [type, finger] : {std::pair{"gallery.SwipeControlXY", 20}, std::pair{"gallery2.SwipeControlXY", 5},
                                std::pair{"gallery2.SwipeControlXY", -3}}) {
        SetUp();
        SwipeControlXYCore& c = Load(type);
        // 300 units are 1.5 values on x, far past both dead zones, so a finger that was followed
        // would show in the values.
        Stroke(finger, 300);
        EXPECT_FALSE(c.selected) << type;
        EXPECT_EQ(c.smoothValue, (rt::Vec2{1, 1})) << type;
        EXPECT_EQ(c.currentValue, (rt::Vec2{1, 1})) << type;
    }
    // The last id of the table is followed: 2.5 with a history mean of 1.3 projects 3.7.
    SetUp();
    SwipeControlXYCore& c = Load("gallery2.SwipeControlXY");
    Stroke(4, -300);
    // The history holds 2.5 and four times 1, mean 1.3; 2.5 + (2.5 - 1.3) = 3.7 rounds to 4.
    EXPECT_EQ(c.currentValue.x, 4.0f);
}

TEST_F(SwipeControlXYTest, AxisWithoutAStepTakesNoInput) {
    SwipeControlXYCore& c = Load("gallery.SwipeControlXY", R"(,"pxDistBetweenValues":[200,0])");
    // A step of zero gives a factor of 0 instead of a division by zero, so a vertical offset of
    // any length adds nothing.
    EXPECT_EQ(c.partFactor.y, 0.0f);
    Stroke(0, 0, -400);
    Stroke(0, 0, 400);
    EXPECT_EQ(c.smoothValue, (rt::Vec2{1, 1}));
    EXPECT_EQ(c.currentValue, (rt::Vec2{1, 1}));
}

TEST_F(SwipeControlXYTest, ZeroStepsWarnBeforeTheSetup) {
    // The warning needs both steps to be zero; one usable axis is enough to keep it quiet.
    for (auto [px, warns] : {std::pair{"[0,0]", true}, std::pair{"[0,50]", false}}) {
        SetUp();
        LoadJson(std::string(R"({"version":1,"objects":[{"name":"Swipe","components":[{"type":"gallery.SwipeControlXY",
            "startValue":[2,0],"pxDistBetweenValues":)") +
                 px + "}]}]}");
        auto* c = Comp<gallery::SwipeControlXY>("Swipe");
        Frame(0.1f);
        EXPECT_EQ(log().Contains("pxDistBetweenValues is zero - you won't be able to swipe with this setting..."),
                  warns)
            << px;
        // The start value of 2 is not taken yet, which shows that the warning came ahead of the
        // setup.
        EXPECT_EQ(c->currentValue.x, 0.0f);
        Frame(0.1f);
        Frame(0.1f);
        EXPECT_EQ(c->currentValue.x, 2.0f);
        EXPECT_EQ(c->partFactor.x, 0.0f);
    }
}

TEST_F(SwipeControlXYTest, SetupRoundsTheGlideStart) {
    SwipeControlXYCore& c = Load("gallery.SwipeControlXY");
    c.currentValue = {2.5f, 3.5f};
    c.startValue = {0, 0};
    c.Setup();
    // Setup takes the glide start from the old `currentValue` before replacing it with
    // `startValue`. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(c.smoothValue, (rt::Vec2{2, 4}));
    EXPECT_EQ(c.currentValue, (rt::Vec2{0, 0}));
}

}  // namespace
