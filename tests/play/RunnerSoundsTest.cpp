#include "play/RunnerSounds.h"

#include "PlayFixture.h"
#include "engine/audio/Audio.h"
#include "level/PlayerFallenScript.h"

namespace {

// A runner with its two sound children, as the lane levels carry it.
class RunnerSoundsTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        PlayerFallenScript::isGameFail = false;
        LoadRunner("RunnerSounds", R"(
              {"name": "Footsteps", "components": [{"type": "AudioSource", "clip": "footsteps", "loop": true}]},
              {"name": "Effects", "components": [{"type": "AudioSource"}]})");
    }
    rt::AudioSource& steps() { return *Comp<rt::AudioSource>("Runner/Footsteps"); }
    rt::AudioSource& effects() { return *Comp<rt::AudioSource>("Runner/Effects"); }
};

TEST_F(RunnerSoundsTest, FootstepsOnlyWhileTheRunnerRunsOnTheGround) {
    Frames(4, kFrame);
    EXPECT_FALSE(steps().isPlaying());  // waiting for the objective's OK
    GameplayScript::isGameStarted = true;
    Frame(kFrame);
    EXPECT_TRUE(steps().isPlaying());
    record().SwipeUp = true;
    Frames(2, kFrame);
    EXPECT_FALSE(steps().isPlaying());  // in the air
    Frames(16, kFrame);                 // the jump ends after 1 s
    EXPECT_TRUE(steps().isPlaying());
    engine().SetTimeScale(0);  // a dialog freezes the run
    Frame(kFrame);
    EXPECT_FALSE(steps().isPlaying());
    engine().SetTimeScale(1);
    Frame(kFrame);
    EXPECT_TRUE(steps().isPlaying());
    PlayerFallenScript::isGameFail = true;
    Frame(kFrame);
    EXPECT_FALSE(steps().isPlaying());
    EXPECT_EQ(steps().playCount, 3);
}

TEST_F(RunnerSoundsTest, AWhooshPerLaneChangeAndAThudPerLanding) {
    GameplayScript::isGameStarted = true;
    Frame(kFrame);
    record().SwipeLeft = true;
    Frame(kFrame);
    EXPECT_EQ(effects().oneShotCount, 1);
    EXPECT_EQ(effects().lastOneShot, "whoosh");
    record().SwipeLeft = true;  // already on the left lane: refused, no sound
    Frames(3, kFrame);
    EXPECT_EQ(effects().oneShotCount, 1);
    record().SwipeUp = true;
    Frames(15, kFrame);
    EXPECT_EQ(effects().oneShotCount, 1);  // still in the air
    Frames(3, kFrame);                     // the jump ends 1 s after it was taken; heard in the next frame
    EXPECT_EQ(effects().oneShotCount, 2);
    EXPECT_EQ(effects().lastOneShot, "thud");
}

}  // namespace
