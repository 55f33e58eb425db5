/*
 * Plays finger drags on a scene holding one camrot object and checks the tilt and turn they leave.
 * SetUp loads that scene, then the tests queue touches, step frames and compare rotations.
 */
#include "play/camrot.h"

#include "PlayFixture.h"

namespace {

class OrbitCameraTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        engine().SetScreenSize(1920, 1080);
        // Starts rotated, so a level pivot proves the script reset it.
        LoadJson(R"({"version": 1, "objects": [{"name": "Pivot", "rotation": [10, 20, 30],
            "components": [{"type": "camrot"}]}]})");
        Frame(kFrame);
    }
    void Drag(rt::Vec2 from, rt::Vec2 to) {
        input().QueueTouch(0, rt::TouchPhase::Began, from);
        // One frame per phase, so began, moved and ended arrive separately.
        Frame(kFrame);
        input().QueueTouch(0, rt::TouchPhase::Moved, to);
        Frame(kFrame);
        input().QueueTouch(0, rt::TouchPhase::Ended, to);
        Frame(kFrame);
    }
    // The pivot's rotation equals Euler (tilt, turn, 0).
    void ExpectAngles(float tilt, float turn) {
        rt::Quat q = Obj("Pivot")->rotation();
        rt::Quat e = rt::Quat::Euler({tilt, turn, 0});
        float dot = q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w;
        // q and -q are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(dot), 1.0f, 1e-6f) << "tilt " << tilt << ", turn " << turn;
    }
};

TEST_F(OrbitCameraTest, SceneStartLevelsThePivot) { ExpectAngles(0, 0); }

TEST_F(OrbitCameraTest, AFullWidthTurnsHalfAroundAndAFullHeightTiltsAQuarter) {
    Drag({1500, 540}, {1020, 540});
    ExpectAngles(0, -45);
    Drag({1500, 200}, {1500, 740});  // continues from the angles it starts at
    ExpectAngles(-45, -45);
    // 960 px right adds 90 to -45; 540 px down the y axis adds 45 to -45.
    Drag({1000, 740}, {1960, 200});
    ExpectAngles(0, 45);
}

TEST_F(OrbitCameraTest, OnlyDragsStartingRightOfTheMiddleTurn) {
    // 960 is exactly half of 1920 and still does not count.
    Drag({960, 540}, {1440, 540});
    ExpectAngles(0, 0);
    Drag({961, 540}, {1441, 540});
    ExpectAngles(0, 45);
}

TEST_F(OrbitCameraTest, OnlyTheFirstTouchCounts) {
    // Held on the left half, this touch keeps the second from turning anything.
    input().QueueTouch(0, rt::TouchPhase::Began, {100, 540});
    input().QueueTouch(1, rt::TouchPhase::Began, {1500, 540});
    Frame(kFrame);
    input().QueueTouch(1, rt::TouchPhase::Moved, {1020, 540});
    Frame(kFrame);
    ExpectAngles(0, 0);
}

TEST_F(OrbitCameraTest, TheAnglesAreNeverWrapped) {
    for (int i = 0; i < 5; ++i) Drag({1900, 540}, {1000, 540});  // -84.375 degrees each
    // Read directly, since a rotation cannot show whole turns.
    EXPECT_FLOAT_EQ(Comp<camrot>("Pivot")->xAngle, -421.875f);
}

}  // namespace
