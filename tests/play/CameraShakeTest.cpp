/*
 * Checks that showing the cash pop-up shakes the drawn camera view for a moment, once per showing,
 * while the camera's own view and tap rays stay put. The scene test switches the pop-up on and off
 * and reads the offset from the camera after each frame; the other test calls the offset function
 * directly with chosen times and needs no engine.
 */
#include "play/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "PlayFixture.h"

namespace {

// A level's camera and the obstacles' cash pop-up, which shows on a crash.
class CameraShakeTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -8],
             "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
            {"name": "CashPopUp", "components": [{"type": "Canvas"}]}]})");
        // Hidden before the first frame runs, so the test's later SetActive(true) is the first
        // showing the shake can see.
        Obj("CashPopUp")->SetActive(false);
        Frame(kFrame);
    }
    rt::Camera& camera() { return *Comp<rt::Camera>("Main Camera"); }
    // Sums absolute values so that opposite x and y offsets cannot cancel to zero.
    float Shake() { return std::abs(camera().shake.x) + std::abs(camera().shake.y); }
};

TEST_F(CameraShakeTest, ACrashShakesTheDrawnViewOnlyForAMomentAndOncePerShowing) {
    const rt::Mat4 view = camera().view();
    const rt::Ray ray = camera().ScreenPointToRay({300, 200});
    EXPECT_EQ(Shake(), 0.0f);
    Obj("CashPopUp")->SetActive(true);
    Frame(kFrame);
    EXPECT_GT(Shake(), 0.01f);
    EXPECT_NE(camera().drawnView().m[12] + camera().drawnView().m[13], view.m[12] + view.m[13]);
    // Only the drawing moves: the camera's place and its rays for taps are as before.
    EXPECT_EQ(camera().ScreenPointToRay({300, 200}).direction.x, ray.direction.x);
    EXPECT_EQ(camera().ScreenPointToRay({300, 200}).origin.y, ray.origin.y);
    Frames(8, kFrame);  // half a second: over, though the pop-up still shows
    EXPECT_EQ(Shake(), 0.0f);
    Frames(8, kFrame);
    EXPECT_EQ(Shake(), 0.0f) << "one shake per showing";
    Obj("CashPopUp")->SetActive(false);
    // This frame runs with the pop-up hidden, so the next showing is separate from the last.
    Frame(kFrame);
    Obj("CashPopUp")->SetActive(true);
    Frame(kFrame);
    EXPECT_GT(Shake(), 0.01f) << "the next crash shakes again";
}

TEST(CameraShakeOffset, DiesAwayAndIsNothingOutsideTheShake) {
    EXPECT_EQ(CameraShake::OffsetAt(-0.1f, 0.4f, 0.2f).x, 0.0f);
    EXPECT_EQ(CameraShake::OffsetAt(0.4f, 0.4f, 0.2f).x, 0.0f);
    float early = 0, late = 0;
    // Peaks are compared over ten samples, 0 to 0.09 s and 0.3 to 0.39 s of a 0.4 s shake, because
    // a single sample of a swinging offset could fall near zero.
    for (int i = 0; i < 10; ++i) {
        early = std::max(early, std::abs(CameraShake::OffsetAt(0.01f * float(i), 0.4f, 0.2f).x));
        late = std::max(late, std::abs(CameraShake::OffsetAt(0.3f + 0.01f * float(i), 0.4f, 0.2f).x));
    }
    EXPECT_LE(early, 0.2f);
    EXPECT_GT(early, 0.1f);
    EXPECT_LT(late, early / 4);
}

}  // namespace
