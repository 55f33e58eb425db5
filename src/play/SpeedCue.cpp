/*
 * Measures the camera's speed from its movement between frames, maps it to a wanted gain and eases
 * the drawn field of view towards that.
 */
#include "play/SpeedCue.h"

#include <algorithm>

RT_REGISTER(SpeedCue) {
    c.Field("cruising", &SpeedCue::cruising);
    c.Field("full", &SpeedCue::full);
    c.Field("maxGain", &SpeedCue::maxGain);
    c.Field("response", &SpeedCue::response);
}

void SpeedCue::Start() { camera_ = object()->GetComponent<rt::Camera>(); }

float SpeedCue::GainFor(float speed) const {
    if (speed > kCutSpeed) return 0.0f;  // the camera was put somewhere else, not driven there
    // Keeps the division below from a zero or negative span. With the defaults, a speed of 17.5 is
    // halfway and gives 4.5 degrees.
    if (full <= cruising) return speed >= full ? maxGain : 0.0f;
    return maxGain * std::clamp((speed - cruising) / (full - cruising), 0.0f, 1.0f);
}

void SpeedCue::Update() {
    if (!camera_) return;
    float dt = time().deltaTime;
    if (dt <= 0) return;  // paused: the cue holds
    rt::Vec3 at = object()->position();
    float wanted = haveLast_ ? GainFor((at - last_).Length() / dt) : 0.0f;
    last_ = at;
    haveLast_ = true;
    gain_ += (wanted - gain_) * std::min(1.0f, response * dt);
    camera_->drawnFieldOfViewGain = gain_;
}
