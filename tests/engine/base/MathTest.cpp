// The rotation convention: y up, z forward, x right (left-handed); a positive angle turns
// clockwise looking along its axis; Euler angles in degrees apply z, then x, then y.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Math.h"

namespace {

using rt::Quat;
using rt::Vec3;

// Compares vectors component by component, for tests that pin down which way rotations turn. They
// build a Quat from Euler angles or a direction, apply it to an axis and compare the result with
// the axis expected, or read the angles back. A failure names the case through its label.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    constexpr float kTolerance = 1e-5f;
    EXPECT_NEAR(got.x, want.x, kTolerance) << what;
    EXPECT_NEAR(got.y, want.y, kTolerance) << what;
    EXPECT_NEAR(got.z, want.z, kTolerance) << what;
}

TEST(RotationConventionTest, EulerAnglesTurnTheAxesThisWay) {
    struct Case {
        const char* what;
        Vec3 euler;  // degrees
        Vec3 in, out;
    };
    const Vec3 right = Vec3::Right(), up = Vec3::Up(), forward = Vec3::Forward();
    // The cases with two angles are picked so that the order shows. For {90, 90, 0}, pitching
    // first takes forward to down, and the turn about y leaves it there; turning first would give
    // right instead.
    const Case cases[] = {
        {"a turn right about y takes forward to the right", {0, 90, 0}, forward, right},
        {"and the right to the back", {0, 90, 0}, right, -forward},
        {"a negative turn goes left", {0, -90, 0}, forward, -right},
        {"pitching about x takes forward down", {90, 0, 0}, forward, -up},
        {"and up to forward", {90, 0, 0}, up, forward},
        {"rolling about z takes up to the left", {0, 0, 90}, up, -right},
        {"and the right up", {0, 0, 90}, right, up},
        {"z applies before y (roll, then turn)", {0, 90, 90}, right, up},
        {"x applies before y (pitch, then turn)", {90, 90, 0}, forward, -up},
        {"z applies before x (roll, then pitch)", {90, 0, 90}, right, forward},
        {"a whole turn changes nothing", {0, 360, 0}, forward, forward},
    };
    for (const Case& c : cases) ExpectNear(Quat::Euler(c.euler) * c.in, c.out, c.what);
}

TEST(RotationConventionTest, EulerAnglesReadBackInTheirRange) {
    struct Case {
        const char* what;
        Vec3 euler, readBack;
    };
    // A negative angle comes back a whole turn higher: -30 + 360 = 330.
    const Case cases[] = {
        {"plain angles", {30, 45, 60}, {30, 45, 60}},
        {"negative angles come back in [0, 360)", {-30, -90, -10}, {330, 270, 350}},
        {"none", {0, 0, 0}, {0, 0, 0}},
    };
    // The tolerance counts in degrees here. Floats near 330 lie about 3e-5 apart, so angles that
    // large must match exactly.
    for (const Case& c : cases) ExpectNear(Quat::Euler(c.euler).EulerAngles(), c.readBack, c.what);
}

TEST(RotationConventionTest, LookRotationPointsForwardAlongTheGivenWay) {
    // The ways have length 1, as a rotation keeps the length of the forward axis it is compared
    // with.
    const Vec3 ways[] = {Vec3::Right(), -Vec3::Forward(), Vec3{1, 0, 1}.Normalized()};
    for (Vec3 way : ways) ExpectNear(Quat::LookRotation(way) * Vec3::Forward(), way, "forward");
    // Facing right alone would still allow any roll about that direction; this check fixes it.
    ExpectNear(Quat::LookRotation(Vec3::Right()) * Vec3::Up(), Vec3::Up(), "up stays up");
}

}  // namespace
