// The engine's hum: started by its script, pitched by the vehicle's speed either way.
#include "Fixture.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/physics/VehiclePhysics.h"
#include "vehicle/EngineSound.h"

namespace {

// At 0.02 s a frame, the few frames run here cover well under a tenth of a second of play.
constexpr float kStep = 0.02f;

// The pitch follows the size of speed over max, held between idle and top. 20 of 40 is a share of
// 0.5 and gives the midpoint, and -20 gives the same. 70 of 40 would be 1.75 but stays at top. A
// max of 0 must give idle, whatever the speed.
TEST(EngineSoundPitch, FromIdleToTopBySpeedShare) {
    struct Case {
        float speed, max, pitch;
    } cases[] = {
        {0, 40, EngineSound::kIdlePitch},
        {20, 40, (EngineSound::kIdlePitch + EngineSound::kTopPitch) / 2},
        {-20, 40, (EngineSound::kIdlePitch + EngineSound::kTopPitch) / 2},  // reversing
        {40, 40, EngineSound::kTopPitch},
        {70, 40, EngineSound::kTopPitch},  // past the limit (downhill, sport mode off)
        {10, 0, EngineSound::kIdlePitch},  // no limit set
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EngineSound::PitchFor(c.speed, c.max), c.pitch) << c.speed << "/" << c.max;
}

class EngineSoundTest : public testing_support::EngineFixture {};

TEST_F(EngineSoundTest, HumsWhileShownAtThePitchOfTheSpeed) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Bus","components":[{"type":"Rigidbody","mass":1500,"useGravity":false},
                                    {"type":"VehiclePhysics","maxForwardSpeed":40},
                                    {"type":"AudioSource","clip":"engine","loop":true},
                                    {"type":"EngineSound"}]}]})");
    Frame(kStep);
    auto* hum = Comp<rt::AudioSource>("Bus");
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_FLOAT_EQ(hum->pitch, EngineSound::kIdlePitch);
    Comp<rt::Rigidbody>("Bus")->SetVelocity({0, 0, 30});
    Frame(kStep);
    // The pitch is read only after two frames at the new speed. 30 of 40 is a share of 0.75.
    Frame(kStep);
    EXPECT_NEAR(hum->pitch, EngineSound::PitchFor(30, 40), 0.01f);
    Obj("Bus")->SetActive(false);
    EXPECT_FALSE(hum->isPlaying());
    Obj("Bus")->SetActive(true);
    Frame(kStep);
    EXPECT_TRUE(hum->isPlaying());
    // One play at the scene start and one after the object is shown again. Frames in between must
    // not restart the looping clip.
    EXPECT_EQ(hum->playCount, 2);
}

}  // namespace
