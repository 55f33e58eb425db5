/*
 * Animates a label from the time since it was enabled. Each frame is computed from the saved base
 * position and font size, so rounding and movement never accumulate.
 */
#include "play/PopAndRise.h"

#include <algorithm>
#include <cmath>

RT_REGISTER(PopAndRise) {
    c.Field("riseSpeed", &PopAndRise::riseSpeed);
    c.Field("riseSeconds", &PopAndRise::riseSeconds);
}

void PopAndRise::OnEnable() {
    rect_ = object()->GetComponent<rt::UiRect>();
    text_ = object()->GetComponent<rt::Text>();
    // Captured on the first enable only, so later showings keep the same base.
    if (!held_) {
        if (rect_) basePosition_ = rect_->anchoredPosition;
        if (text_) baseFontSize_ = text_->fontSize;
        held_ = true;
    }
    shown_ = 0;
    Apply();
}

void PopAndRise::OnDisable() {
    if (!held_) return;
    if (rect_) rect_->anchoredPosition = basePosition_;
    if (text_) text_->fontSize = baseFontSize_;
}

void PopAndRise::Update() {
    shown_ += time().deltaTime;
    Apply();
}

void PopAndRise::Apply() {
    constexpr float kPi = 3.14159265f;
    // Half a sine wave: at 0.125 s pop is 1, and a font size of 20 becomes 27.
    float pop = shown_ < kPopSeconds ? std::sin(kPi * shown_ / kPopSeconds) : 0.0f;
    if (text_) text_->fontSize = int(std::lround(float(baseFontSize_) * (1.0f + kPopGrowth * pop)));
    // With the default values the rise stops at 60 units.
    if (rect_) rect_->anchoredPosition = {basePosition_.x, basePosition_.y + riseSpeed * std::min(shown_, riseSeconds)};
}
