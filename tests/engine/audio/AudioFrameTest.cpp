// The audio service's frame: playing sources advance, spatial ones are placed for the main
// camera where it stands that frame, stopped ones are left as they are.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/audio/Audio.h"

namespace {

class AudioFrameTest : public testing_support::EngineFixture {
protected:
    rt::AudioSource& Source(const char* name) { return *engine().Find(name)->GetComponent<rt::AudioSource>(); }
};

TEST_F(AudioFrameTest, PlayingSpatialSourcesArePlacedForTheCameraOfEachFrame) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Left", "position": [-5, 0, 0], "components": [{"type": "AudioSource", "clip": "engine",
       "loop": true, "playOnAwake": true, "spatial": true}]},
      {"name": "FarRight", "position": [48, 0, 0], "components": [{"type": "AudioSource", "clip": "engine",
       "loop": true, "playOnAwake": true, "spatial": true, "pitch": 2}]},
      {"name": "Stopped", "position": [5, 0, 0], "components": [{"type": "AudioSource", "clip": "engine",
       "loop": true, "spatial": true}]}]})");
    Frame(0.05f);
    EXPECT_FLOAT_EQ(Source("Left").pan(), -1);
    EXPECT_FLOAT_EQ(Source("Left").distanceGain(), 1);
    EXPECT_FLOAT_EQ(Source("FarRight").pan(), 1);
    EXPECT_FLOAT_EQ(Source("FarRight").distanceGain(), 0.5f);  // the rolloff distance past full gain
    EXPECT_DOUBLE_EQ(Source("Left").playhead(), double(0.05f));
    EXPECT_DOUBLE_EQ(Source("FarRight").playhead(), 2 * double(0.05f));  // at twice the pitch
    EXPECT_FALSE(Source("Stopped").isPlaying());
    EXPECT_FLOAT_EQ(Source("Stopped").pan(), 0);
    EXPECT_DOUBLE_EQ(Source("Stopped").playhead(), 0);

    // The camera moves: the next frame places the sources for where it is now.
    engine().Find("Main Camera")->SetPosition({-5, 0, -3});
    Frame(0.05f);
    EXPECT_NEAR(Source("Left").pan(), 0, 1e-6f);  // straight ahead
    EXPECT_NEAR(Source("FarRight").pan(), 0.998f, 1e-3f);
}

}  // namespace
