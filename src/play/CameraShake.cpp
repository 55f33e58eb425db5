/*
 * Turns the pop-up's change from hidden to shown into a running timer, and the timer into a camera
 * offset.
 */
#include "play/CameraShake.h"

#include <cmath>

RT_REGISTER(CameraShake) {
    c.Field("amplitude", &CameraShake::amplitude);
    c.Field("seconds", &CameraShake::seconds);
}

void CameraShake::Awake() {
    camera_ = object()->GetComponent<rt::Camera>();
    crash_ = engine().Find("CashPopUp");
}

rt::Vec3 CameraShake::OffsetAt(float t, float seconds, float amplitude) {
    if (t < 0 || t >= seconds || seconds <= 0) return {0, 0, 0};
    constexpr float kTau = 6.2831853f;
    float fade = 1.0f - t / seconds;
    // Squaring makes the wobble die quickly: halfway through, fade is 0.5, so an amplitude of 0.18
    // leaves k at 0.045.
    float k = amplitude * fade * fade;
    return {k * std::sin(kTau * 11.0f * t), 0.6f * k * std::sin(kTau * 7.0f * t + 1.0f), 0};
}

void CameraShake::Update() {
    if (!camera_) return;
    bool shown = crash_ && crash_->activeSelf();
    if (shown && !crashShown_) shaking_ = 0;
    crashShown_ = shown;
    if (shaking_ >= 0) {
        shaking_ += time().deltaTime;
        if (shaking_ >= seconds) shaking_ = -1;
    }
    // Also written when idle: a timer of -1 yields a zero offset.
    camera_->shake = OffsetAt(shaking_, seconds, amplitude);
}
