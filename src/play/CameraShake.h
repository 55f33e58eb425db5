#pragma once
// Shakes the drawn view of its camera for a moment when the runner crashes into an obstacle (the
// obstacle's cash pop-up shows): a quick side-to-side and up-and-down wobble that dies away. It
// moves only what is drawn (Camera::shake): taps, rays and the camera's place stay as they are,
// and it draws on no random source.
#include "engine/core/Camera.h"
#include "engine/core/Registry.h"

class CameraShake : public rt::Script {
    RT_COMPONENT(CameraShake)
public:
    float amplitude = 0.18f;  // world units at the start of a shake
    float seconds = 0.4f;

    void Awake() override;
    void Update() override;

    // The shake `t` seconds into one of `seconds`, `amplitude` at the start.
    static rt::Vec3 OffsetAt(float t, float seconds, float amplitude);

private:
    rt::Camera* camera_ = nullptr;
    rt::SceneObject* crash_ = nullptr;  // the scene object "CashPopUp", shown on a crash
    bool crashShown_ = false;
    float shaking_ = -1;  // seconds into the shake; < 0: none
};
