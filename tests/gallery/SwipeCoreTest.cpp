// The shared swipe arithmetic: damped glide, release decision, rounding, history, text forms.
#include <gtest/gtest.h>

#include <cmath>

#include "gallery/SwipeCore.h"

using namespace gallery;

// Checks the swipe arithmetic as plain functions, without an engine or a scene, against numbers
// worked out by hand. Together they cover a drag from start to end: the plane offset becomes a
// value, recent values go into a history, the release weighs the last value against their mean to
// choose a whole one, and the damped step glides there. Rounding, text forms and the mapping from
// screen to plane are tested on their own.
TEST(DampedStep, MatchesHandComputedSteps) {
    struct Case {
        float current, target, velocity, maxSpeed, dt;
        float out, velocityAfter;
    };
    // omega = 2 / 0.3, x = omega * 0.1, e = 1 / (1 + x + 0.48x^2 + 0.235x^3) = 0.512918.
    const Case cases[] = {
        {0, 1, 0, 20, 0.1f, 0.145137f, 2.279636f},
        // The speed limit holds the change to 20 * 0.3 = 6 values.
        {0, 100, 0, 20, 0.1f, 0.870820f, 13.677815f},
        // From above, the same step mirrored.
        {1, 0, 0, 20, 0.1f, 0.854863f, -2.279636f},
    };
    for (const Case& c : cases) {
        float v = c.velocity;
        // `v` is passed by reference and carries the speed from one step to the next, hence the
        // copy of the const case.
        float out = DampedStep(c.current, c.target, v, kGlideSmoothSeconds, c.maxSpeed, c.dt);
        EXPECT_NEAR(out, c.out, 1e-5f) << c.current << " -> " << c.target;
        EXPECT_NEAR(v, c.velocityAfter, 1e-4f) << c.current << " -> " << c.target;
    }
}

TEST(DampedStep, OvershootLandsOnTargetAndStops) {
    float v = 50;
    // Undamped by the check, this step would land near 3.48, well past 1; it is cut to the target
    // and the speed cleared, so the glide cannot swing back.
    EXPECT_EQ(DampedStep(0.9f, 1.0f, v, kGlideSmoothSeconds, 20, 0.1f), 1.0f);
    EXPECT_EQ(v, 0.0f);
    // A zero step stays where it is.
    v = 0;
    EXPECT_EQ(DampedStep(0.5f, 1.0f, v, kGlideSmoothSeconds, 20, 0.0f), 0.5f);
}

TEST(RoundHalfEven, HalfwayGoesToTheEvenNeighbour) {
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(0.5f), 0);
    EXPECT_EQ(RoundToInt(-0.5f), 0);
    EXPECT_EQ(RoundToInt(-1.5f), -2);
    // Only exact halves go to the even neighbour; anything above goes up as usual.
    EXPECT_EQ(RoundToInt(2.51f), 3);
}

TEST(ReleaseDecision, ProjectsRoundsAndClamps) {
    struct Case {
        float smooth, mean, deadBand, maxValue, current;
        bool moved;
        float currentAfter, velocity;
    };
    // The projection is smooth + (smooth - mean), and d is current less that projection. In the
    // first row 2.25 + 0.25 = 2.5. The band's edge rows use binary fractions, so d equals deadBand
    // exactly, without rounding error.
    const Case cases[] = {
        {2.25f, 2.0f, 0.2f, 9, 0, true, 2, 0.25f},    // projection 2.5 rounds to 2
        {3.25f, 3.0f, 0.2f, 9, 0, true, 4, 0.25f},    // projection 3.5 rounds to 4
        {10.3f, 9.3f, 0.2f, 9, 0, true, 9, 1.0f},     // projection 11.3 held at maxValue 9
        {-1.0f, -0.5f, 0.2f, 9, 2, true, 0, -0.5f},   // projection -1.5 held at 0
        {2.125f, 2.0f, 0.2f, 9, 2, true, 2, 0.125f},  // d = -0.25 is beyond the band
        {2.0625f, 2.0f, 0.2f, 9, 2, false, 2, 0.0f},  // d = -0.125 springs back
        {2.125f, 2.0f, 0.25f, 9, 2, false, 2, 0.0f},  // d exactly -deadBand is not beyond it
        {1.875f, 2.0f, 0.25f, 9, 2, false, 2, 0.0f},  // nor exactly +deadBand
    };
    for (const Case& c : cases) {
        float current = c.current, velocity = 0;
        // True means the projection left the band, not that the value changed: the fifth row
        // returns true and still ends on 2.
        EXPECT_EQ(DecideRelease(c.smooth, c.mean, c.deadBand, c.maxValue, current, velocity), c.moved) << c.smooth;
        EXPECT_EQ(current, c.currentAfter) << c.smooth;
        EXPECT_FLOAT_EQ(velocity, c.velocity) << c.smooth;
    }
}

TEST(DragHistory, FillPushAndMean) {
    std::vector<float> h(5, 0.0f);
    FillHistory(h, 2.0f);
    PushHistory(h, 2.0f);
    PushHistory(h, 2.5f);
    PushHistory(h, 3.0f);
    // The newest value comes first and each push drops the oldest, so the length stays 5. The mean
    // is 11.5 / 5 = 2.3.
    EXPECT_EQ(h, (std::vector<float>{3.0f, 2.5f, 2.0f, 2.0f, 2.0f}));
    EXPECT_FLOAT_EQ(HistoryMean(h), 2.3f);
    std::vector<float> empty;
    EXPECT_EQ(HistoryMean(empty), 0.0f);
    // An empty history has no slot to fill, so a push leaves it empty, and its mean is 0 rather
    // than a division by zero.
    PushHistory(empty, 1.0f);
    EXPECT_TRUE(empty.empty());
}

TEST(DragValue, HeldWithinTheOverScrollMargin) {
    // 3 - 700 * 0.01 = -4 is held at 0.12 below 0; the next line's 3 + 13 = 16 is held at 0.12
    // above 5.
    EXPECT_FLOAT_EQ(DragValue(3, 700, 0.01f, 5, kOverScrollValues), -0.12f);
    EXPECT_FLOAT_EQ(DragValue(3, -1300, 0.01f, 5, kOverScrollValues), 5.12f);
    EXPECT_FLOAT_EQ(DragValue(3, 50, 0.01f, 5, kOverScrollValues), 2.5f);
    // No drag width: nothing follows the plane position.
    EXPECT_EQ(ValuesPerUnit(0), 0.0f);
    EXPECT_FLOAT_EQ(DragValue(3, 12345, ValuesPerUnit(0), 5, kOverScrollValues), 3.0f);
}

TEST(TextForms, VectorsRectanglesAndNumbers) {
    std::string s;
    FormatVec2({1.26f, -3}, s);
    EXPECT_EQ(s, "(1.3, -3.0)");
    FormatVec3({100, 200.5f, 0}, s);
    EXPECT_EQ(s, "(100.0, 200.5, 0.0)");
    FormatRect({-200, -150, 400, 300.126f}, s);
    EXPECT_EQ(s, "(x:-200.00, y:-150.00, width:400.00, height:300.13)");
    // The Format functions replace the string's content, but AppendNumber adds to it, so the
    // rectangle's text has to go first.
    s.clear();
    AppendNumber(640, s);
    s += " ";
    AppendNumber(12.5f, s);
    EXPECT_EQ(s, "640 12.5");
}

TEST(ScreenToPlane, FlipsAndTakesTheInverseTransform) {
    rt::Vec3 pos;
    rt::Mat4 m = rt::Mat4::Translate({400, 240, 0});
    // Screen y is flipped first, 480 - 100 = 380, and `pos` receives that point. The inverse
    // transform then takes off (400, 240), leaving (100, 140).
    rt::Vec2 t = ScreenToPlane({500, 100}, 480, m.Inverse(), pos);
    EXPECT_EQ(pos, (rt::Vec3{500, 380, 0}));
    EXPECT_FLOAT_EQ(t.x, 100);
    EXPECT_FLOAT_EQ(t.y, 140);
}
