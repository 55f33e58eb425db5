// The window build's sound output on SDL's dummy device: what is heard when the device opens,
// the decoded clips, and how a source's pitch and place reach its voice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixture.h"
#include "app/SdlAudio.h"
#include "engine/audio/Audio.h"

namespace {

class SoundOutputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineFixture::SetUp();
    }
    rt::AudioSource* Source(const char* name) {
        auto* o = engine().Find(name);
        return o ? o->GetComponent<rt::AudioSource>() : nullptr;
    }
};

constexpr const char* kScene = R"({"version": 1, "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": true,
   "playOnAwake": true, "volume": 0.5}]},
  {"name": "Engine", "position": [20, 0, 0], "components": [{"type": "AudioSource", "clip": "engine",
   "loop": true, "playOnAwake": true, "spatial": true, "pitch": 1.5}]},
  {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "coin"}]}
]})";

TEST_F(SoundOutputTest, SourcesPlayingBeforeTheDeviceOpensAreHeardFromWhereTheyAre) {
    LoadJson(kScene);
    Frames(30, 0.05f);  // 1.5 s before the window opens its sound
    app::SdlAudio out(engine());
    ASSERT_TRUE(out.Open());
    auto music = out.HeardOf(*Source("Music"));
    EXPECT_TRUE(music.playing);
    EXPECT_NEAR(music.seconds, 1.5, 0.01);
    EXPECT_FLOAT_EQ(music.left, 0.5f);
    EXPECT_FLOAT_EQ(music.right, 0.5f);
    // The engine loop is half a second long: 1.5 s at pitch 1.5 wraps to its start.
    auto engineLoop = out.HeardOf(*Source("Engine"));
    EXPECT_TRUE(engineLoop.playing);
    EXPECT_NEAR(engineLoop.seconds, 0.25, 0.01);
    EXPECT_FALSE(out.HeardOf(*Source("Quiet")).playing);
}

TEST_F(SoundOutputTest, MusicLoopsLastThirtySecondsAndEveryNewSoundDecodes) {
    LoadJson(kScene);
    app::SdlAudio out(engine());
    ASSERT_TRUE(out.Open());
    auto* quiet = Source("Quiet");
    auto* audio = engine().Get<rt::Audio>();
    for (const char* music : {"menu_music", "level_music", "picture_music"}) {
        quiet->PlayOneShot(music);
        EXPECT_GE(audio->ClipLength(music), 30.0) << music;
    }
    for (const char* clip : {"engine", "footsteps", "whoosh", "thud", "complete", "fail", "click"}) {
        quiet->PlayOneShot(clip);
        EXPECT_GT(audio->ClipLength(clip), 0.05) << clip;
    }
    EXPECT_FALSE(log().Contains("missing sound"));
}

TEST_F(SoundOutputTest, VoicesFollowPitchAndPlaceEveryFrame) {
    LoadJson(kScene);
    app::SdlAudio out(engine());
    ASSERT_TRUE(out.Open());
    Frame();
    out.Sync();
    auto* engineSound = Source("Engine");
    auto heard = out.HeardOf(*engineSound);
    EXPECT_FLOAT_EQ(heard.rate, 1.5f);
    EXPECT_NEAR(heard.left, 0.0f, 1e-6);  // 20 units to the right: the right side only
    EXPECT_LT(heard.right, 1.0f);         // and softer than near by
    EXPECT_GT(heard.right, 0.5f);
    engineSound->pitch = 0.8f;
    engineSound->object()->SetPosition({-3, 0, 0});
    Frame();
    out.Sync();
    heard = out.HeardOf(*engineSound);
    EXPECT_FLOAT_EQ(heard.rate, 0.8f);
    EXPECT_FLOAT_EQ(heard.left, 1.0f);
    EXPECT_NEAR(heard.right, 0.0f, 1e-6);
}

TEST(SoundPlacement, PanBySideGainByDistance) {
    struct Case {
        rt::Vec3 offset;
        float pan, gain;
    } cases[] = {
        {{5, 0, 0}, 1, 1},            // right, near
        {{-5, 0, 0}, -1, 1},          // left, near
        {{0, 0, 6}, 0, 1},            // ahead
        {{0, 0, -6}, 0, 1},           // behind
        {{3, 0, 3}, 0.70710678f, 1},  // half right
        {{0, 0, 48}, 0, 0.5f},        // the roll-off distance past full gain
        {{0, 0, 0}, 0, 1},            // at the listener
    };
    for (const auto& c : cases) {
        rt::Placement p = rt::PlaceSound(c.offset, {1, 0, 0});
        EXPECT_NEAR(p.pan, c.pan, 1e-5) << c.offset.x << "," << c.offset.z;
        EXPECT_NEAR(p.gain, c.gain, 1e-5) << c.offset.x << "," << c.offset.z;
    }
    // A listener turned to face +x hears a source ahead of the world's z on its left.
    EXPECT_NEAR(rt::PlaceSound({0, 0, 5}, {0, 0, -1}).pan, -1, 1e-5);
}

}  // namespace
