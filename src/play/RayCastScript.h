#pragma once
// Shows the pick-up control while the pointer points at nothing, or at an object tagged as the
// target of the first hidden object still in the scene. Nothing here hides it again.
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

class RayCastScript : public rt::Script {
    RT_COMPONENT(RayCastScript)
public:
    static constexpr float kRayLength = 100.0f;

    rt::SceneObject* PickUpbtn = nullptr;  // set in the scene

    void Start() override;
    void Update() override;

private:
    bool PointsAtTarget(const rt::RaycastHit& hit) const;

    rt::Camera* camera_ = nullptr;
    rt::Physics* physics_ = nullptr;
    rt::Input* input_ = nullptr;
};
