/*
 * Each late update works out a place behind and above the target, moves the camera's object there
 * and turns it to look at the target. Setting a target arms a one-time jump; later updates glide.
 */
#include "engine/anim/FollowCamera.h"

#include "engine/core/Engine.h"

namespace rt {

RT_REGISTER(FollowCamera) {
    c.Field("distance", &FollowCamera::distance);
    c.Field("height", &FollowCamera::height);
    c.Field("damping", &FollowCamera::damping);
    c.FieldFn("target", [](FollowCamera& cam, const Json& j, LinkContext& ctx) {
        SceneObject* t = nullptr;
        std::string err = ReadObjectRef(j, t, ctx);
        if (err.empty()) cam.SetTarget(t);
        return err;
    });
}

void FollowCamera::SetTarget(SceneObject* t) {
    target_ = t;
    snap_ = true;
}

Vec3 FollowCamera::WantedPosition() const { return WantedFrom(target_->position()); }

Vec3 FollowCamera::WantedFrom(Vec3 targetAt) const {
    Vec3 ahead = target_->forward();
    // With the height dropped, the distance is measured on the level however the target is
    // pitched.
    ahead.y = 0;
    ahead = ahead.Normalized();
    return targetAt - ahead * distance + Vec3::Up() * height;
}

void FollowCamera::LateUpdate() {
    if (!target_) return;
    const Vec3 at = target_->position();
    Vec3 wanted = WantedFrom(at);
    if (snap_) {
        object()->SetPosition(wanted);
        snap_ = false;
    } else {
        // At damping 5 a 0.02 s frame covers 0.1 of the remaining way; the clamp keeps a long
        // frame from overshooting.
        object()->SetPosition(Lerp(object()->position(), wanted, Clamp01(damping * time().deltaTime)));
    }
    // The target's place is read again only where the camera's move moved it too.
    const bool carried = target_ == object() || target_->IsChildOf(object());
    object()->LookAt(carried ? target_->position() : at);
}

}  // namespace rt
