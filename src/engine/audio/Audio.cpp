#include "engine/audio/Audio.h"

#include <cmath>

namespace rt {

RT_SUBSYSTEM(Audio, 30);

RT_REGISTER(AudioSource) {
    AddEnabledField(c);
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("loop", &AudioSource::loop);
    c.Field("playOnAwake", &AudioSource::playOnAwake);
    c.Field("mute", &AudioSource::mute);
}

void AudioSource::Play() {
    ++playCount;
    playing_ = true;
    paused_ = false;
    playhead_ = 0;
    if (!isActiveAndEnabled()) return;
    if (auto* a = engine().Get<Audio>(); a && a->sink()) a->sink()->Started(*this, clip, false);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    playhead_ = 0;
    if (auto* a = engine().Get<Audio>(); a && a->sink()) a->sink()->Stopped(*this);
}

void AudioSource::PlayOneShot(const std::string& clipName) {
    ++oneShotCount;
    lastOneShot = clipName;
    if (!isActiveAndEnabled()) return;
    if (auto* a = engine().Get<Audio>(); a && a->sink()) a->sink()->Started(*this, clipName, true);
}

void AudioSource::OnAttach() {
    if (auto* a = engine().Get<Audio>()) a->Add(this);
}

void AudioSource::OnDetach() {
    if (auto* a = engine().Get<Audio>()) a->Remove(this);
}

void AudioSource::OnActiveChanged(bool active) {
    // A source set to play on awake starts whenever it is switched on.
    if (active && enabled_ && playOnAwake && !playing_) Play();
    if (!active && playing_) Stop();
}

void AudioSource::OnEnabledChanged() {
    if (enabled_ && object()->activeInHierarchy() && playOnAwake && !playing_) Play();
    if (!enabled_ && playing_) Stop();
}

void AudioSource::Advance(double seconds, double clipLength) {
    if (!playing_ || paused_) return;
    playhead_ += seconds;
    if (playhead_ >= clipLength) {
        if (loop && clipLength > 0) playhead_ = std::fmod(playhead_, clipLength);
        else if (!loop) playing_ = false;
    }
}

double Audio::ClipLength(const std::string& clip) const {
    for (auto& [n, l] : lengths_)
        if (n == clip) return l;
    return 0;
}

void Audio::SetClipLength(const std::string& clip, double seconds) {
    for (auto& [n, l] : lengths_)
        if (n == clip) { l = seconds; return; }
    lengths_.push_back({clip, seconds});
}

void Audio::EndFrame() {
    double dt = engine().time().unscaledDeltaTime;
    for (auto* s : sources_) s->Advance(dt, ClipLength(s->clip));
}

}  // namespace rt
