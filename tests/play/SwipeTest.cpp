/*
 * Feeds touches frame by frame to two independent swipe readers. SwipeManager follows the first
 * touch only, accepts quick vertical strokes and keeps the result in lastSwipe and lastSwipeTime
 * until a new touch begins. SwipeDetector judges a touch when it lifts, in four directions, and
 * raises a flag in the control record. Both compare strictly, so the tables hold strokes lying
 * exactly on a limit next to ones just past it.
 */
#include "play/SwipeDetector.h"
#include "play/SwipeManager.h"

#include "PlayFixture.h"

namespace {

class SwipeManagerTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Swipes", "components": [{"type": "SwipeManager"}]}]})");
        Frame(kFrame);
    }
    SwipeManager& swipes() { return *Comp<SwipeManager>("Swipes"); }
};

// A swipe must take less than 0.5 s and travel more than 14 px. With seven Moved frames the touch
// ends eight frames after it began, 8/16 = 0.5 s, and is refused despite its 100 px.
TEST_F(SwipeManagerTest, JudgesTimeAndVerticalDistanceStrictly) {
    struct Case {
        const char* what;
        int moves;     // Moved frames between Began and Ended, each 1/16 s
        rt::Vec2 end;  // from (500, 300)
        SwipeDirection expected;
    };
    const Case cases[] = {
        {"fast flick up with a little drift", 1, {510, 400}, SwipeDirection::Up},
        {"the same flick down", 1, {510, 200}, SwipeDirection::Down},
        {"ends exactly 0.5 s after it began", 7, {500, 400}, SwipeDirection::None},
        {"exactly 14 px", 1, {500, 314}, SwipeDirection::None},
        {"15 px", 1, {500, 315}, SwipeDirection::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().Clear();
        input().QueueTouch(0, rt::TouchPhase::Began, {500, 300});
        Frame(kFrame);
        for (int i = 0; i < c.moves; ++i) {
            // This point is only 5 px off the start column, well inside the comfort zone, so the
            // moves add time but neither log a stray nor spoil the touch.
            input().QueueTouch(0, rt::TouchPhase::Moved, {505, 320});
            Frame(kFrame);
        }
        input().QueueTouch(0, rt::TouchPhase::Ended, c.end);
        Frame(kFrame);
        EXPECT_EQ(swipes().lastSwipe, c.expected);
        if (c.expected == SwipeDirection::None) {
            EXPECT_EQ(swipes().lastSwipeTime, 0.0f);
            EXPECT_TRUE(log().Lines().empty());
        } else {
            // The time kept is that of the frame in which the touch ended, narrowed to float, so
            // the expected value needs the same cast to match exactly.
            EXPECT_EQ(swipes().lastSwipeTime, float(engine().time().time));
            EXPECT_TRUE(
                log().Contains(std::string("Found a swipe!  Direction: ") + SwipeManager::DirectionName(c.expected)));
        }
    }
}

TEST_F(SwipeManagerTest, JustUnderHalfASecondIsASwipe) {
    // Began, then Ended 7/16 s later.
    input().QueueTouch(0, rt::TouchPhase::Began, {500, 300});
    Frame(kFrame);
    // No touch events are queued in these frames: the duration runs on engine time, not on the
    // number of Moved events.
    Frames(6, kFrame);
    input().QueueTouch(0, rt::TouchPhase::Ended, {500, 400});
    Frame(kFrame);
    EXPECT_EQ(swipes().lastSwipe, SwipeDirection::Up);
}

// The comfort zone is 70 px wide to each side. The second point strays 71.9 px, which is cut to 71
// and 1, so both lines read the same. Coming back to the start column does not redeem the touch,
// although its end alone would pass as a swipe up.
TEST_F(SwipeManagerTest, AStrayBeyondTheComfortZoneLogsEachMovedFrameAndSpoilsTheTouch) {
    // 71 px sideways twice, then back to the start column before lifting.
    Stroke({500, 300}, {{571, 320}, {571.9f, 340}, {500, 360}}, {500, 400});
    EXPECT_EQ(swipes().lastSwipe, SwipeDirection::None);
    EXPECT_EQ(log().Count("Not a swipe. Swipe strayed 71px which is 1px outside the comfort zone."), 2u);
    EXPECT_EQ(log().Lines().size(), 2u);
}

// The stray is 500 - 399.4 = 100.6 px to the left, logged as 100, and the 30.6 px beyond the zone
// as 30. Rounding would give 101 and 31.
TEST_F(SwipeManagerTest, TheStrayLineTruncatesBothDistances) {
    Stroke({500, 300}, {{399.4f, 300}}, {500, 400});
    EXPECT_TRUE(log().Contains("Not a swipe. Swipe strayed 100px which is 30px outside the comfort zone."));
}

TEST_F(SwipeManagerTest, ANewTouchClearsTheLastSwipe) {
    Stroke({500, 300}, {}, {500, 400});
    ASSERT_EQ(swipes().lastSwipe, SwipeDirection::Up);
    input().QueueTouch(0, rt::TouchPhase::Began, {500, 300});
    Frame(kFrame);
    EXPECT_EQ(swipes().lastSwipe, SwipeDirection::None);
    EXPECT_EQ(swipes().lastSwipeTime, 0.0f);
    // A cancelled touch is not judged, even though it ends 100 px above its start.
    input().QueueTouch(0, rt::TouchPhase::Canceled, {500, 400});
    Frame(kFrame);
    EXPECT_EQ(swipes().lastSwipe, SwipeDirection::None);
}

TEST_F(SwipeManagerTest, OnlyTheFirstTouchCounts) {
    input().QueueTouch(0, rt::TouchPhase::Began, {500, 300});
    Frame(kFrame);
    input().QueueTouch(1, rt::TouchPhase::Began, {100, 300});
    Frame(kFrame);
    input().QueueTouch(1, rt::TouchPhase::Moved, {300, 300});  // strays, but it is not the first
    Frame(kFrame);
    input().QueueTouch(1, rt::TouchPhase::Ended, {100, 100});
    Frame(kFrame);
    EXPECT_EQ(swipes().lastSwipe, SwipeDirection::None);
    EXPECT_TRUE(log().Lines().empty());
}

// The threshold of 100 comes from the scene, and the player controls are loaded too because the
// detector reports through their record.
class SwipeDetectorTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Swipes", "components": [
            {"type": "SwipeDetector", "SWIPE_THRESHOLD": 100}]}, )" +
                 std::string(kPlayerControls) + "]}");
        Frame(kFrame);
    }
};

// The longer axis picks the direction and must exceed the threshold: 101 px passes, 100 does not.
// With 150 px on both axes neither is longer, so the diagonal raises nothing.
TEST_F(SwipeDetectorTest, RaisesTheRunnersRequestForStrokesLongerThanTheThreshold) {
    struct Case {
        const char* what;
        rt::Vec2 end;  // from (500, 300)
        ControlRecord record;
        const char* line;
    };
    const Case cases[] = {
        {"up", {520, 401}, {.SwipeUp = true}, "Swipe UP"},
        {"down", {480, 199}, {.SwipeDown = true}, "Swipe Down"},
        {"right", {601, 250}, {.SwipeRight = true}, "Swipe Right"},
        {"left", {399, 350}, {.SwipeLeft = true}, "Swipe Left"},
        {"exactly the threshold", {500, 400}, {}, nullptr},
        {"diagonal with equal travel", {650, 450}, {}, nullptr},
        {"short", {550, 320}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole record is compared, so a flag left by the row before would make this one fail.
        controls().Clear();
        log().Clear();
        Stroke({500, 300}, {{510, 320}}, c.end);
        EXPECT_EQ(record(), c.record);
        if (c.line) {
            EXPECT_EQ(log().Texts(), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(log().Lines().empty());
        }
    }
}

// All fingers share one start point, and the latest Began sets it. Finger 1 is therefore measured
// from (100, 100), 200 px up; from finger 0's start it would have been 400 px to the left. The
// cancelled finger 0 ends far to the right and still raises no request.
TEST_F(SwipeDetectorTest, EveryTouchIsJudgedWhenItLifts) {
    input().QueueTouch(0, rt::TouchPhase::Began, {500, 300});
    input().QueueTouch(1, rt::TouchPhase::Began, {100, 100});
    Frame(kFrame);
    input().QueueTouch(1, rt::TouchPhase::Ended, {100, 300});  // the shared start is finger 1's
    Frame(kFrame);
    EXPECT_EQ(record(), (ControlRecord{.SwipeUp = true}));
    input().QueueTouch(0, rt::TouchPhase::Canceled, {900, 300});
    Frame(kFrame);
    EXPECT_FALSE(record().SwipeRight);
}

}  // namespace
