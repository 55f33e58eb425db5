#pragma once
// Sound: audio clips by name and audio sources. Headless and in tests every source is fully
// tracked (what plays, how often, at what volume) and nothing is heard; the window build
// mixes the playing sources to the sound card. A spatial source is heard from where it is: the
// audio service works out each frame how far left or right of the main camera it sits and how
// far away, and the output pans and softens it by that.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

class AudioSource : public Behaviour {
    RT_COMPONENT(AudioSource)
public:
    std::string clip;  // clip resource by name ("content/sounds/<name>.ogg" or ".wav")
    float volume = 1.0f;
    float pitch = 1.0f;    // playback rate: 2 plays an octave higher and twice as fast
    bool spatial = false;  // panned and softened by its place relative to the main camera
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void Stop();
    void Pause() { paused_ = true; }
    void PlayOneShot(const std::string& clipName);
    bool isPlaying() const { return playing_ && !paused_; }
    double playhead() const { return playhead_; }
    // Where a spatial source is heard: -1 full left .. 1 full right, and a gain 0..1 for its
    // distance. A source that is not spatial is heard in the middle at full gain.
    float pan() const { return pan_; }
    float distanceGain() const { return distanceGain_; }
    void Place(float pan, float distanceGain) {
        pan_ = pan;
        distanceGain_ = distanceGain;
    }

    // Tracked for tests: how often Play and PlayOneShot ran.
    int playCount = 0;
    int oneShotCount = 0;
    std::string lastOneShot;

    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    void OnEnabledChanged() override;
    void Advance(double seconds, double clipLength);  // called by the audio service

private:
    bool playing_ = false;
    bool paused_ = false;
    double playhead_ = 0;
    float pan_ = 0;
    float distanceGain_ = 1;
};

// How a spatial source at `offset` from the listener is heard: the pan is the share of its
// direction along the listener's right (straight ahead or behind is the middle); the gain falls
// off past kFullGainDistance.
struct Placement {
    float pan = 0;
    float gain = 1;
};
inline constexpr float kFullGainDistance = 8.0f;  // world units heard at full gain
inline constexpr float kRolloffDistance = 40.0f;  // the gain halves this far past full gain
Placement PlaceSound(Vec3 offset, Vec3 listenerRight);

// Advances the playing sources; the window build installs an output that mixes them.
class Audio : public Subsystem {
public:
    explicit Audio(Engine& e) : Subsystem(e) {}
    // Advances the playing sources and places the spatial ones.
    void EndFrame() override;
    // Length of a clip in seconds (0 when unknown: such a clip ends at once unless it loops).
    double ClipLength(const std::string& clip) const;
    void SetClipLength(const std::string& clip, double seconds);
    // A sink for the window build: gets every start of a sound (clip, volume, loop).
    struct Sink {
        virtual ~Sink() = default;
        virtual void Started(const AudioSource& s, const std::string& clip, bool oneShot) = 0;
        virtual void Stopped(const AudioSource& s) = 0;
        virtual void Volume(const AudioSource& s, float volume) = 0;
    };
    void SetSink(Sink* s) { sink_ = s; }
    Sink* sink() const { return sink_; }

    void Add(AudioSource* s) { sources_.push_back(s); }
    // Every source of the open scenes, so an output can follow their volume and state.
    const std::vector<AudioSource*>& sources() const { return sources_; }
    void Remove(AudioSource* s) { std::erase(sources_, s); }

private:
    std::vector<AudioSource*> sources_;
    std::vector<std::pair<std::string, double>> lengths_;
    Sink* sink_ = nullptr;
};

}  // namespace rt
