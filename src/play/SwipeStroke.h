#pragma once
// Judging a finger stroke, shared by the two swipe detectors: a stroke counts along an axis
// when its travel along that axis is strictly longer than a minimum, and its direction is
// the sign of that travel.
#include "engine/base/Math.h"

namespace play {

enum class StrokeDir { None, Up, Down, Left, Right };

// Up or Down when the vertical travel from `from` to `to` is longer than `minPx`.
inline StrokeDir VerticalStroke(rt::Vec2 from, rt::Vec2 to, float minPx) {
    float dy = to.y - from.y;
    if (!(std::abs(dy) > minPx)) return StrokeDir::None;
    return dy > 0 ? StrokeDir::Up : StrokeDir::Down;
}

// Left or Right when the horizontal travel is longer than `minPx`.
inline StrokeDir HorizontalStroke(rt::Vec2 from, rt::Vec2 to, float minPx) {
    float dx = to.x - from.x;
    if (!(std::abs(dx) > minPx)) return StrokeDir::None;
    return dx > 0 ? StrokeDir::Right : StrokeDir::Left;
}

// The stroke along its main axis: that axis must be longer than `minPx` and strictly longer
// than the other one, so a diagonal with equal travel on both axes is no stroke.
inline StrokeDir MainAxisStroke(rt::Vec2 from, rt::Vec2 to, float minPx) {
    float v = std::abs(to.y - from.y);
    float h = std::abs(to.x - from.x);
    if (v > h) return VerticalStroke(from, to, minPx);
    if (h > v) return HorizontalStroke(from, to, minPx);
    return StrokeDir::None;
}

}  // namespace play
