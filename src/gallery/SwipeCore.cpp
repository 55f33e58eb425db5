/*
 * Holds the arithmetic and text helpers behind the swipe controls. A drag runs through
 * ScreenToPlane and DragValue, with its values pushed into a history; DecideRelease compares the
 * last value with that history's mean to choose a target, and DampedStep then moves towards it. No
 * state is kept here between calls: history, velocity and target belong to the caller.
 */
#include "gallery/SwipeCore.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace gallery {

// In the default rounding mode ties go to the even number: 0.5 gives 0, while 1.5 and 2.5 both
// give 2.
float RoundHalfEven(float v) { return std::nearbyint(v); }

int RoundToInt(float v) { return int(std::nearbyint(v)); }

// A width of 200 gives 0.005 values per unit. A width of 0 gives 0 instead of infinity, which
// callers take to mean that the axis cannot be dragged.
float ValuesPerUnit(float unitsPerValue) { return unitsPerValue != 0.0f ? 1.0f / unitsPerValue : 0.0f; }

rt::Vec2 ScreenToPlane(rt::Vec2 screen, float screenHeight, const rt::Mat4& inverse, rt::Vec3& pos) {
    // The y axis is flipped: 100 on a height of 600 becomes 500. The caller's pos keeps this point
    // as it was before the inverse transform.
    pos = {screen.x, screenHeight - screen.y, 0.0f};
    rt::Vec3 p = inverse.MultiplyPoint3x4(pos);
    return {p.x, p.y};
}

float SqrDistance(rt::Vec2 a, rt::Vec2 b) {
    rt::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

float DragValue(float smoothStartPos, float planeX, float partFactor, float maxValue, float margin) {
    // The minus sign makes the value rise as the plane position falls. The result may pass either
    // end by the margin: a highest value of 4 and a margin of 0.5 stop it at 4.5.
    float v = smoothStartPos - planeX * partFactor;
    if (v < -margin) return -margin;
    if (v > maxValue + margin) return maxValue + margin;
    return v;
}

float HistoryMean(const std::vector<float>& history) {
    if (history.empty()) return 0.0f;
    float sum = 0.0f;
    for (float v : history) sum += v;
    return sum / float(history.size());
}

void FillHistory(std::vector<float>& history, float value) {
    for (float& v : history) v = value;
}

void PushHistory(std::vector<float>& history, float value) {
    // With no entries, size() - 1 would wrap round to a huge index.
    if (history.empty()) return;
    // Copying from the back keeps entries from being overwritten before they move; the newest ends
    // up at index 0 and the oldest drops out.
    for (size_t i = history.size() - 1; i > 0; --i) history[i] = history[i - 1];
    history[0] = value;
}

bool DecideRelease(float smoothValue, float historyMean, float deadBand, float maxValue, float& current,
                   float& velocity) {
    // The lead over the recent mean serves as momentum and is added once more. A value of 2.4 with
    // a mean of 2.2 projects to 2.6, so the target becomes 3.
    float v = smoothValue - historyMean;
    float projected = smoothValue + v;
    float d = current - projected;
    // Within the dead band around the old target, both current and velocity stay untouched.
    if (!(d > deadBand || d < -deadBand)) return false;
    current = RoundHalfEven(projected);
    velocity = v;
    // The projection can lie beyond either end, through over-scroll or momentum, so the target is
    // brought back into range.
    if (current > maxValue)
        current = maxValue;
    else if (current < 0.0f)
        current = 0.0f;
    return true;
}

// Moves one step along a critically damped spring, carrying velocity from call to call. The factor
// e approximates exp(-x), which keeps long steps stable; a dt of 0 returns current unchanged.
float DampedStep(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limiting the distance limits the speed: with a smoothTime of 0.1 and a maxSpeed of 20, a
    // value at 5 heading for 0 aims at 3 in this step.
    float maxChange = maxSpeed * smoothTime;
    float change = rt::Clamp(current - target, -maxChange, maxChange);
    float clampedTarget = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = clampedTarget + (change + temp) * e;
    // True when the step has passed the target, or when it started on it and did not rise; landing
    // exactly there stops the spring from swinging back.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

namespace {
// printf's formatting into `out`; the compiler checks the arguments against `fmt`.
[[gnu::format(printf, 2, 3)]] void Format(std::string& out, const char* fmt, ...) {
    char buf[160];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, which can exceed the buffer, so it is
    // capped at the 159 characters that fit. An error gives an empty string.
    out.assign(buf, n < 0 ? 0 : std::min(size_t(n), sizeof buf - 1));
}
}  // namespace

void FormatVec2(rt::Vec2 v, std::string& out) { Format(out, "(%.1f, %.1f)", double(v.x), double(v.y)); }

void FormatVec3(rt::Vec3 v, std::string& out) {
    Format(out, "(%.1f, %.1f, %.1f)", double(v.x), double(v.y), double(v.z));
}

void FormatRect(const rt::Rect& r, std::string& out) {
    Format(out, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", double(r.x), double(r.y), double(r.width),
           double(r.height));
}

void AppendNumber(float v, std::string& out) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.7g", double(v));
    // Unlike the Format helpers, this adds to the text already in out.
    if (n > 0) out.append(buf, std::min(size_t(n), sizeof buf - 1));
}

bool IsZero(const rt::Rect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }

bool IsZero(const rt::Mat4& m) {
    for (float v : m.m)
        if (v != 0.0f) return false;
    return true;
}

void SplitHalves(const rt::Rect& r, rt::Rect& left, rt::Rect& right) {
    // An x of -100 and a width of 200 give halves starting at -100 and 0. Since left is written
    // before r is read again, r must not refer to the same rectangle as left.
    left = {r.x, r.y, r.width * 0.5f, r.height};
    right = {r.x + r.width * 0.5f, r.y, r.width * 0.5f, r.height};
}

}  // namespace gallery
