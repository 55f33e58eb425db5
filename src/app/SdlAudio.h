#pragma once
// Sound output of the window build: clips ("content/sounds/<clip>.ogg", decoded with stb_vorbis,
// or "<clip>.wav"; loaded once and converted to the device's format) mixed in SDL's audio
// callback. Each playing source has a voice that follows the source's volume, mute, pitch, pan
// and state every frame; one-shots play to their end. Sources already playing when the device
// opens are caught up where they are. With no audio device the game runs silent.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Sdl.h"
#include "engine/audio/Audio.h"

namespace app {

class SdlAudio : public rt::Audio::Sink {
public:
    explicit SdlAudio(rt::Engine& engine);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default device and installs this output; false (and silence) when none opens.
    // Every source playing by then is heard from its playhead on.
    bool Open();
    bool open() const { return device_ != 0; }
    // Follows the sources after a frame: volume and mute, stops and removals.
    void Sync();

    void Started(const rt::AudioSource& s, const std::string& clip, bool oneShot) override;
    void Stopped(const rt::AudioSource& s) override;
    void Volume(const rt::AudioSource& s, float volume) override;

    // What the output plays, for tests: the voice of a source's own clip (not a one-shot).
    struct Heard {
        bool playing = false;
        double seconds = 0;  // where in the clip
        float left = 0, right = 0, rate = 0;
    };
    Heard HeardOf(const rt::AudioSource& s) const;
    int sampleRate() const { return spec_.freq; }

private:
    struct Clip {
        std::vector<float> samples;  // interleaved stereo at the device rate
    };
    struct Voice {
        const rt::AudioSource* source;
        const Clip* clip;
        double position;    // in frames, fractional while the pitch is not 1
        float left, right;  // gains of the two channels: volume, distance and pan
        float rate;         // frames advanced per output frame: the pitch
        bool loop;
        bool oneShot;
    };
    const Clip* Load(const std::string& name);
    bool Decode(const std::string& name, std::vector<float>& out) const;
    void Follow(Voice& v) const;
    static void Callback(void* self, Uint8* stream, int bytes);
    void Mix(float* out, size_t samples);

    rt::Engine& engine_;
    bool sdlLoaded_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;  // nullptr: missing
    std::vector<Voice> voices_;                                     // shared with the callback: locked
};

}  // namespace app
