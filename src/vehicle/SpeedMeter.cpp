/*
 * Turns the stored speed into a readout. Start resolves the store key and captions the unit once;
 * Update then reads through that handle each frame, scales the value and rewrites the label.
 */
#include "vehicle/SpeedMeter.h"

#include <charconv>
#include <cmath>
#include <algorithm>

#include "engine/store/Store.h"
#include "vehicle/SpeedPublisher.h"

RT_REGISTER(SpeedMeter) {
    c.Field("minSpeed", &SpeedMeter::minSpeed);
    c.Field("maxSpeed", &SpeedMeter::maxSpeed);
    c.Field("minangle", &SpeedMeter::minangle);
    c.Field("maxAngle", &SpeedMeter::maxAngle);
    c.Field("busSpeedText", &SpeedMeter::busSpeedText);
    c.Field("unitText", &SpeedMeter::unitText);
    c.Field("needle", &SpeedMeter::needle);
}

void SpeedMeter::Start() {
    speedKey_ = store().Resolve(keys::kBusSpeed);
    isKmh = false;
    isMph = false;
    if (!unitText) return;
    switch (SpeedPublisher::UnitOf(store().GetInt(keys::kMatricsControl, 0))) {
        case SpeedPublisher::kUnitKmh: unitText->text = "km/h"; break;
        case SpeedPublisher::kUnitMph: unitText->text = "mph"; break;
        default: break;  // an unknown unit publishes nothing: the scene's caption stays
    }
}

void SpeedMeter::Update() {
    // The stored speed is signed, so the absolute value makes reversing read as positive: -5
    // becomes 15. A missing entry reads as 0.
    BusSpeed = std::fabs(store().GetFloat(speedKey_, 0.0f) * kDisplayScale);
    if (busSpeedText) {
        // Written in place, so the label's text keeps its buffer frame after frame.
        constexpr float kLargestShown = 1e9f;
        char digits[16];
        // Capped before the cast, since converting a float beyond the integer's range is
        // undefined. The cap needs ten digits, which fit the buffer; 41.7 shows as 41.
        auto whole = static_cast<long long>(std::min(BusSpeed, kLargestShown));
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, whole);
        busSpeedText->text.assign(digits, ec == std::errc{} ? end : digits);
    }
    finalAngle = BusSpeed / maxSpeed * maxAngle * 0.5f;
}
