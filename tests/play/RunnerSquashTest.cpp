/*
 * Drives one jump through the control record and reads the torso's local transform at take-off, in
 * flight and on landing. The fixture loads a runner with a single body part and sets the level
 * running, since the pose is checked during a real run. The stretch and the squash each have to
 * fade within four frames to exactly the loaded values.
 */
#include "play/RunnerSquash.h"

#include "PlayFixture.h"
#include "level/PlayerFallenScript.h"
#include "play/Runner_Player.h"

namespace {

// A runner with one body part, as the lane levels carry it.
class RunnerSquashTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        PlayerFallenScript::isGameFail = false;
        LoadRunner("RunnerSquash", R"({"name": "Torso", "position": [0, 1.08, 0], "scale": [0.52, 0.36, 0.36]})");
        GameplayScript::isGameStarted = true;
        Frame(kFrame);
    }
    rt::SceneObject& torso() { return *Obj("Runner/Torso"); }
};

TEST_F(RunnerSquashTest, StretchesAtTakeOffSquashesOnLandingAndSettlesBackExactly) {
    const rt::Vec3 place = torso().localPosition(), size = torso().localScale();
    record().SwipeUp = true;
    Frame(kFrame);
    ASSERT_TRUE(Comp<Runner_Player>("Runner")->isjump);
    EXPECT_FLOAT_EQ(torso().localPosition().y, 1.08f * (1 + RunnerSquash::kStretch));
    EXPECT_LT(torso().localScale().x, size.x);  // thinner as it stretches
    Frames(4, kFrame);
    EXPECT_EQ(torso().localPosition().y, place.y);
    EXPECT_EQ(torso().localScale().x, size.x);
    // The loop stops in the frame that clears isjump, so the squash is read before it fades; the
    // bound of 16 keeps a jump that does not end from hanging the test.
    for (int i = 0; i < 16 && Comp<Runner_Player>("Runner")->isjump; ++i) Frame(kFrame);
    ASSERT_FALSE(Comp<Runner_Player>("Runner")->isjump);
    EXPECT_FLOAT_EQ(torso().localScale().y, 0.36f * (1 - RunnerSquash::kSquash));
    EXPECT_GT(torso().localScale().z, size.z);  // wider as it squashes
    EXPECT_EQ(Obj("Runner")->localScale().y, 1.0f) << "the runner's own object is never scaled";
    Frames(4, kFrame);
    EXPECT_EQ(torso().localPosition().y, place.y);
    EXPECT_EQ(torso().localScale().y, size.y);
}

}  // namespace
