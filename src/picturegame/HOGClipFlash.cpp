/*
 * Works out an opacity each frame from the name and the time of the playing clip, and writes it to
 * the picture when it differs from the current one. Nothing is carried over between frames, so the
 * picture turns opaque again as soon as no clip plays.
 */
#include "picturegame/HOGClipFlash.h"

#include <cmath>

#include "engine/anim/Animation.h"

namespace picturegame {

namespace {
constexpr float kTwoPi = 6.2831853f;
}

RT_REGISTER(HOGClipFlash) {
    c.Field("introClip", &HOGClipFlash::introClip);
    c.Field("hintClip", &HOGClipFlash::hintClip);
    c.Field("findClip", &HOGClipFlash::findClip);
    c.Field("blinksPerSecond", &HOGClipFlash::blinksPerSecond);
    c.Field("blinkAlpha", &HOGClipFlash::blinkAlpha);
}

void HOGClipFlash::Awake() {
    player_ = object()->GetComponent<rt::Animation>();
    picture_ = Picture::Of(object());
}

void HOGClipFlash::Update() {
    if (!player_ || !picture_.valid()) return;
    float alpha = 1;
    if (player_->isPlaying()) {
        const std::string& clip = player_->currentClip();
        float length = 0;
        for (const rt::AnimationClip& c : player_->clips)
            if (c.name == clip) length = c.length;
        // A clip that is not in the list, or has no length, counts as finished.
        float t = length > 0 ? rt::Clamp01(player_->currentTime() / length) : 1;
        if (clip == introClip) {
            alpha = t;
        } else if (clip == findClip) {
            alpha = 1 - t;
        } else if (clip == hintClip) {
            // With the defaults a blink starts at opacity 1, reaches 0.15 after 0.125 seconds and
            // is back at 1 after 0.25.
            float wave = 0.5f + 0.5f * std::cos(kTwoPi * blinksPerSecond * player_->currentTime());
            alpha = blinkAlpha + (1 - blinkAlpha) * wave;
        }
    }
    rt::Color c = picture_.color();
    if (c.a != alpha) {
        c.a = alpha;
        picture_.SetColor(c);
    }
}

}  // namespace picturegame
