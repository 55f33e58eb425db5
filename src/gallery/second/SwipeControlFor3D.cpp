/*
 * Replaces the input rectangle of the shared control with a ray test against one object. Awake
 * fetches the physics and Start the camera, both of which PressStartsDrag needs.
 */
#include "gallery/second/SwipeControlFor3D.h"

namespace gallery2 {

RT_REGISTER_NAMED(SwipeControlFor3D, Gallery2SwipeControlFor3D, "gallery2.SwipeControlFor3D") {
    gallery::DescribeSwipeSwitches(c);
    c.Field("partWidth", &SwipeControlFor3D::partWidth);
    c.Field("startValue", &SwipeControlFor3D::startValue);
    c.Field("currentValue", &SwipeControlFor3D::currentValue);
    c.Field("maxValue", &SwipeControlFor3D::maxValue);
    c.Field("targetObject", &SwipeControlFor3D::targetObject);
    c.Field("smoothValue", &SwipeControlFor3D::smoothValue);
    c.Field("maxSpeed", &SwipeControlFor3D::maxSpeed);
}

// Starting mid-range leaves 5000 values either way. At 90 degrees a value, 5000 is 450000 degrees,
// exactly 1250 turns, so an object turned by it starts out facing as at 0.
SwipeControlFor3D::SwipeControlFor3D()
    : SwipeControlCore({.historyLength = 5, .fingerPath = false, .rectInput = false}) {
    partWidth = 150;
    startValue = 5000;
    currentValue = 5000;
    maxValue = 10000;
}

void SwipeControlFor3D::Awake() {
    SwipeControlCore::Awake();
    physics_ = engine().Get<rt::Physics>();
}

void SwipeControlFor3D::Start() {
    camera_ = rt::Camera::main(engine());
    SwipeControlCore::Start();
}

// A press that hits another object, or nothing within range, starts no drag, and neither does one
// without a camera, physics or target.
bool SwipeControlFor3D::PressStartsDrag(rt::Vec2 screen) {
    if (!camera_ || !physics_ || !targetObject) return false;
    rt::RaycastHit hit;
    return physics_->Raycast(camera_->ScreenPointToRay(screen), hit, kRayMaxDistance) && hit.object == targetObject;
}

}  // namespace gallery2
