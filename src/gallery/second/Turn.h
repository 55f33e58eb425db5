#pragma once
// The 3D examples turn their objects about the vertical axis by a number of degrees per value.
#include "engine/core/Object.h"

namespace gallery2 {

// Degrees of turn per value of a swipe control.
constexpr float kDegreesPerValue = 90.0f;

// Sets the turn about the vertical axis, keeping the tilt about x and z.
inline void TurnToValue(rt::SceneObject& obj, float value) {
    rt::Vec3 e = obj.eulerAngles();
    obj.SetEulerAngles({e.x, value * kDegreesPerValue, e.z});
}

}  // namespace gallery2
