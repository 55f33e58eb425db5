#pragma once
// Orbit camera: one finger dragged across the right half of the screen turns the object
// (a camera or its pivot) 180 degrees per screen width about the vertical axis and tilts it
// 90 degrees per screen height; the left half stays free for other controls. No limits.
#include "engine/input/Input.h"
#include "engine/core/Registry.h"

class camrot : public rt::Script {
    RT_COMPONENT(camrot)
public:
    static constexpr float kTurnPerWidthDeg = 180.0f;
    static constexpr float kTiltPerHeightDeg = -90.0f;

    rt::Vec3 firstpoint;   // px, where the drag began
    rt::Vec3 secondpoint;  // px, where the finger is now
    float xAngle = 0;      // degrees about the vertical axis
    float yAngle = 0;      // degrees of tilt
    float xAngTemp = 0;    // xAngle when the drag began
    float yAngTemp = 0;

    void Start() override;
    void Update() override;

private:
    void ApplyAngles();
    rt::Input* input_ = nullptr;
};
