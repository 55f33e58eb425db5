#include "play/SpeedCue.h"

#include "PlayFixture.h"

namespace {

// A driving level's camera, moved by hand as a follow script would move it.
class SpeedCueTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Main Camera", "tag": "MainCamera",
            "components": [{"type": "Camera"}, {"type": "SpeedCue"}]}]})");
        Frame(kFrame);
    }
    rt::Camera& camera() { return *Comp<rt::Camera>("Main Camera"); }
    // Moves the camera at `speed` units a second for `frames` frames.
    void Drive(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            rt::SceneObject* o = Obj("Main Camera");
            o->SetPosition(o->position() + rt::Vec3{0, 0, speed * kFrame});
            Frame(kFrame);
        }
    }
};

TEST_F(SpeedCueTest, TheDrawnViewWidensOnlyAboveCruisingSpeedAndNarrowsBack) {
    const rt::Mat4 projection = camera().projection();
    Drive(8, 32);  // below cruising: nothing
    EXPECT_EQ(camera().drawnFieldOfViewGain, 0.0f);
    Drive(30, 48);  // flat out for three seconds: nearly the whole cue
    EXPECT_GT(camera().drawnFieldOfViewGain, 0.9f * 9.0f);
    EXPECT_LE(camera().drawnFieldOfViewGain, 9.0f);
    EXPECT_NE(camera().drawnProjection().m[5], projection.m[5]);
    EXPECT_EQ(camera().projection().m[5], projection.m[5]) << "what taps pick is unchanged";
    Drive(0, 48);  // stopped: back to nearly nothing
    EXPECT_LT(camera().drawnFieldOfViewGain, 0.1f * 9.0f);
}

TEST_F(SpeedCueTest, ACutToANewPlaceIsNoSpeed) {
    Drive(1000, 1);
    EXPECT_EQ(camera().drawnFieldOfViewGain, 0.0f);
}

}  // namespace
