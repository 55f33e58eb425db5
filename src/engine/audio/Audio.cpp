/*
 * Keeps the state of sound sources whether or not a sink is there to play them: starting or
 * stopping changes the source's own fields first, then tells the sink. At the end of a frame the
 * service advances the playing sources, ends or wraps them by their clip's length, and works out
 * pan and gain for the spatial ones from the main camera.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"

namespace rt {

RT_SUBSYSTEM(Audio, 30);

RT_REGISTER(AudioSource) {
    AddEnabledField(c);
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("pitch", &AudioSource::pitch);
    c.Field("spatial", &AudioSource::spatial);
    c.Field("loop", &AudioSource::loop);
    c.Field("playOnAwake", &AudioSource::playOnAwake);
    c.Field("mute", &AudioSource::mute);
}

void AudioSource::Play() {
    ++playCount;
    playing_ = true;
    paused_ = false;
    playhead_ = 0;
    // An inactive or disabled source is still counted and marked as playing, but the sink hears of
    // no start.
    if (!isActiveAndEnabled()) return;
    if (auto* a = engine().Get<Audio>(); a && a->sink()) a->sink()->Started(*this, clip, false);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    playhead_ = 0;
    if (auto* a = engine().Get<Audio>(); a && a->sink()) a->sink()->Stopped(*this);
}

// Leaves the playing state and playhead alone, so a one-shot doesn't disturb the source's own
// clip.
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
    // Tests playing_ rather than isPlaying(), so a paused source is stopped as well.
    if (!active && playing_) Stop();
}

void AudioSource::OnEnabledChanged() {
    if (enabled_ && object()->activeInHierarchy() && playOnAwake && !playing_) Play();
    if (!enabled_ && playing_) Stop();
}

void AudioSource::Advance(double seconds, double clipLength) {
    if (!playing_ || paused_) return;
    // The playhead counts seconds of the clip: at pitch 2, half a second moves it by 1. A negative
    // pitch counts as 0 and holds it still.
    playhead_ += seconds * double(std::max(pitch, 0.0f));
    if (playhead_ >= clipLength) {
        if (loop && clipLength > 0)
            playhead_ = std::fmod(playhead_, clipLength);
        else if (!loop)
            playing_ = false;
    }
}

double Audio::ClipLength(const std::string& clip) const {
    for (auto& [n, l] : lengths_)
        if (n == clip) return l;
    return 0;
}

void Audio::SetClipLength(const std::string& clip, double seconds) {
    for (auto& [n, l] : lengths_)
        if (n == clip) {
            l = seconds;
            return;
        }
    lengths_.push_back({clip, seconds});
}

Placement PlaceSound(Vec3 offset, Vec3 listenerRight) {
    float distance = offset.Length();
    Placement p;
    // A source almost at the listener has no usable direction and stays in the middle; this also
    // avoids dividing by zero.
    if (distance > 1e-4f) p.pan = std::clamp(Dot(offset / distance, listenerRight.Normalized()), -1.0f, 1.0f);
    float beyond = std::max(0.0f, distance - kFullGainDistance);
    // At 8 units or nearer the gain is 1; at 48 it is 1 / (1 + 40 / 40) = 0.5, and at 88 a third.
    p.gain = 1.0f / (1.0f + beyond / kRolloffDistance);
    return p;
}

void Audio::EndFrame() {
    // Unscaled time, so slowing or stopping game time doesn't hold the playheads back.
    double dt = double(engine().time().unscaledDeltaTime);
    // The listener and its place are found once, for the first playing spatial source.
    const Camera* listener = nullptr;
    bool looked = false;
    Vec3 earAt, earRight;
    for (auto* s : sources_) {
        if (!s->isPlaying()) continue;  // a stopped source neither advances nor sounds
        s->Advance(dt, ClipLength(s->clip));
        // Asked again because Advance may just have ended the clip.
        if (!s->spatial || !s->isPlaying()) continue;
        if (!looked) {
            listener = Camera::main(engine());
            looked = true;
            if (listener) {
                earAt = listener->object()->position();
                earRight = listener->object()->right();
            }
        }
        if (!listener) {
            // With no main camera the source is heard in the middle at full gain.
            s->Place(0, 1);
            continue;
        }
        Placement p = PlaceSound(s->object()->position() - earAt, earRight);
        s->Place(p.pan, p.gain);
    }
}

}  // namespace rt
