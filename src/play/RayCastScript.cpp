#include "play/RayCastScript.h"

#include "level/LevelHelpers.h"
#include "play/GetObjectScript.h"

RT_REGISTER(RayCastScript) { c.Field("PickUpbtn", &RayCastScript::PickUpbtn); }

void RayCastScript::Start() {
    camera_ = rt::Camera::main(engine());
    physics_ = engine().Get<rt::Physics>();
    input_ = engine().Get<rt::Input>();
}

void RayCastScript::Update() {
    if (!camera_ || !physics_ || !input_) return;
    rt::Ray ray = camera_->ScreenPointToRay(input_->pointerPosition());
    rt::RaycastHit hit;
    if (!physics_->Raycast(ray, hit, kRayLength) || PointsAtTarget(hit)) level::Show(PickUpbtn, true);
}

// Once every hidden object is gone there is nothing left to pick up: a hit never counts.
bool RayCastScript::PointsAtTarget(const rt::RaycastHit& hit) const {
    const GetObjectScript* first = GetObjectScript::FirstActive();
    return first && hit.object && hit.object->tag() == first->Target1;
}
