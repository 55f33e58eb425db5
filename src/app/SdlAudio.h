#pragma once
// Sound output of the window build: WAV clips ("content/sounds/<clip>.wav", loaded once and
// converted to the device's format) mixed in SDL's audio callback. Each playing source has a
// voice that follows the source's volume, mute and state every frame; one-shots play to their
// end. With no audio device the game runs silent.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"

namespace app {

class SdlAudio : public rt::Audio::Sink {
public:
    explicit SdlAudio(rt::Engine& engine);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default device and installs this output; false (and silence) when none opens.
    bool Open();
    bool open() const { return device_ != 0; }
    // Follows the sources after a frame: volume and mute, stops and removals.
    void Sync();

    void Started(const rt::AudioSource& s, const std::string& clip, bool oneShot) override;
    void Stopped(const rt::AudioSource& s) override;
    void Volume(const rt::AudioSource& s, float volume) override;

private:
    struct Clip {
        std::vector<float> samples;  // interleaved stereo at the device rate
    };
    struct Voice {
        const rt::AudioSource* source;
        const Clip* clip;
        size_t position;  // in samples
        float volume;
        bool loop;
        bool oneShot;
    };
    const Clip* Load(const std::string& name);
    static void Callback(void* self, Uint8* stream, int bytes);
    void Mix(float* out, size_t samples);

    rt::Engine& engine_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;  // nullptr: missing
    std::vector<Voice> voices_;  // shared with the callback: locked
};

}  // namespace app
