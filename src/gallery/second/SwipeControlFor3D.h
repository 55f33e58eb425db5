#pragma once
// A pointer-only swipe control whose drag begins when the press lands on a 3D object (a ray
// from the main camera), with a range so wide that it acts as an endless turn knob. It has no
// input rectangle and no tap stepping.
#include "gallery/SwipeControlCore.h"
#include "engine/core/Camera.h"
#include "engine/physics/Physics.h"

namespace gallery2 {

class SwipeControlFor3D : public gallery::SwipeControlCore {
    RT_COMPONENT(SwipeControlFor3D)
public:
    // How far the press ray reaches, world units.
    static constexpr float kRayMaxDistance = 200.0f;

    rt::SceneObject* targetObject = nullptr;

    SwipeControlFor3D();
    void Awake() override;
    void Start() override;

protected:
    bool PressStartsDrag(rt::Vec2 screen) override;

private:
    rt::Physics* physics_ = nullptr;
    rt::Camera* camera_ = nullptr;
};

}  // namespace gallery2
