/*
 * Remembers the mark's resting position at Start and swings it around that point, one shake at a
 * time.
 */
#include "frontend/LockedLevelMark.h"

#include <cmath>

#include "level/LevelHelpers.h"

RT_REGISTER(LockedLevelMark) {
    c.Field("sound", &LockedLevelMark::sound);
    c.Op("Pressed", &LockedLevelMark::Pressed);
}

void LockedLevelMark::Start() {
    rect_ = object()->GetComponent<rt::UiRect>();
    if (rect_) rest_ = rect_->anchoredPosition;
}

void LockedLevelMark::Pressed() {
    level::Play(sound);
    log().Info("level locked");
    // A press during a shake still sounds, but two routines never move the mark together.
    if (!shaking_ && rect_) StartRoutine(Shake());
}

rt::Routine LockedLevelMark::Shake() {
    shaking_ = true;
    const double start = time().realtime;
    for (;;) {
        float t = float(time().realtime - start);
        if (t >= kShakeSeconds) break;
        // The swing fades linearly: at 0.2 s, half the time, it reaches at most 5 units.
        float swing = std::sin(t * kShakePerSecond * 2.0f * rt::kPi) * kShakeUnits * (1.0f - t / kShakeSeconds);
        rect_->anchoredPosition = {rest_.x + swing, rest_.y};
        co_await rt::NextFrame();
    }
    // The loop's last frame can leave an offset, so the exact position is put back.
    rect_->anchoredPosition = rest_;
    shaking_ = false;
}
