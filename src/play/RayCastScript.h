#pragma once
// Shows the pick-up control while the pointer points at nothing, or at an object tagged as the
// target of the first hidden object still in the scene. Nothing here hides it again.
#include "engine/core/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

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
