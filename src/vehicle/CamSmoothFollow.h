#pragma once
// The driving camera that follows the vehicle chosen in the garage: a fixed distance behind and
// height above it, turning smoothly towards the way the vehicle really moves (or its own
// heading), and aiming above its centre of mass. It moves after all other per-frame work.
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class CamSmoothFollow : public rt::Script {
    RT_COMPONENT(CamSmoothFollow)
public:
    static constexpr float kMinTrackedSpeed = 1.0f;  // world units per second below which the heading holds

    rt::SceneObject* target = nullptr;
    // Candidates for the stored "SelectedBus" values 1 to 4.
    rt::SceneObject* target1 = nullptr;
    rt::SceneObject* target2 = nullptr;
    rt::SceneObject* target3 = nullptr;
    rt::SceneObject* target4 = nullptr;
    float distance = 10;             // horizontal distance behind the target
    float height = 5;                // height above the target
    float targetHeightRatio = 0.5f;  // share of `height` above the target aimed at
    float heightDamping = 2;         // per second
    float rotationDamping = 3;       // per second
    bool followVelocity = true;      // head along the measured ground velocity (else the target's heading)
    float velocityDamping = 5;       // per second
    bool reset = true;               // take fresh values from the target on the next frame

    void Start() override;
    void LateUpdate() override;

private:
    rt::Vec3 AimPoint();
    rt::SceneObject* bodyOwner_ = nullptr;  // the target whose body is kept below
    rt::Rigidbody* body_ = nullptr;
    rt::Vec3 lastPos;
    rt::Vec3 currentVelocity;
    float wantedRotationAngle = 0;
};
