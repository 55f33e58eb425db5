#include "vehicle/CamSmoothFollow.h"

#include <cmath>

#include "level/Keys.h"
#include "engine/physics/Physics.h"
#include "engine/store/Store.h"

RT_REGISTER(CamSmoothFollow) {
    c.Field("target", &CamSmoothFollow::target);
    c.Field("target1", &CamSmoothFollow::target1);
    c.Field("target2", &CamSmoothFollow::target2);
    c.Field("target3", &CamSmoothFollow::target3);
    c.Field("target4", &CamSmoothFollow::target4);
    c.Field("distance", &CamSmoothFollow::distance);
    c.Field("height", &CamSmoothFollow::height);
    c.Field("targetHeightRatio", &CamSmoothFollow::targetHeightRatio);
    c.Field("heightDamping", &CamSmoothFollow::heightDamping);
    c.Field("rotationDamping", &CamSmoothFollow::rotationDamping);
    c.Field("followVelocity", &CamSmoothFollow::followVelocity);
    c.Field("velocityDamping", &CamSmoothFollow::velocityDamping);
    c.Field("reset", &CamSmoothFollow::reset);
}

void CamSmoothFollow::Start() {
    rt::SceneObject* candidate = nullptr;
    switch (store().GetInt(keys::kSelectedBus, keys::kDefaultSelectedBus)) {
        case 1: candidate = target1; break;
        case 2: candidate = target2; break;
        case 3: candidate = target3; break;
        case 4: candidate = target4; break;
        default: break;
    }
    // No candidate for the choice: the scene's target stays (an unset one never clears it).
    if (candidate) target = candidate;
}

void CamSmoothFollow::LateUpdate() {
    if (!target) return;
    const float dt = time().deltaTime;
    // A frozen game (time scale 0) holds the camera where it stands. Its heading is read back
    // from its own rotation, which the aim above the centre of mass tilts off the heading it was
    // placed at: run at a frame time of 0 the step would still walk the camera round.
    if (dt <= 0) return;
    const rt::Vec3 pos = target->position();
    if (reset) {
        lastPos = pos;
        wantedRotationAngle = target->eulerAngles().y;
        currentVelocity = target->forward() * 2.0f;
        reset = false;
    }
    rt::Vec3 measured = (pos - lastPos) / dt;
    measured.y = 0;
    if (measured.Length() > kMinTrackedSpeed) {
        currentVelocity = rt::Lerp(currentVelocity, measured, rt::Clamp01(velocityDamping * dt));
        wantedRotationAngle = std::atan2(currentVelocity.x, currentVelocity.z) * rt::kRadToDeg;
    }
    lastPos = pos;
    if (!followVelocity) wantedRotationAngle = target->eulerAngles().y;

    rt::SceneObject* cam = object();
    float heading = rt::LerpAngle(cam->eulerAngles().y, wantedRotationAngle, rotationDamping * dt);
    float camHeight = rt::Lerp(cam->position().y, pos.y + height, rt::Clamp01(heightDamping * dt));
    rt::Vec3 place = pos - rt::Quat::Euler(0, heading, 0) * rt::Vec3::Forward() * distance;
    place.y = camHeight;
    cam->SetPosition(place);
    cam->LookAt(AimPoint());
}

rt::Vec3 CamSmoothFollow::AimPoint() {
    rt::Vec3 lift = rt::Vec3::Up() * (height * targetHeightRatio);
    if (bodyOwner_ != target) {  // looked up again only when the target changes
        bodyOwner_ = target;
        body_ = target->GetComponent<rt::Rigidbody>();
    }
    const rt::Rigidbody* body = body_;
    if (!body) return target->position() + lift;
    // The centre of mass is given unscaled; the target's transform scales what it carries.
    rt::Vec3 scale = target->localScale();
    auto unscale = [](float v, float s) { return s != 0 ? v / s : v; };
    rt::Vec3 local{unscale(body->centerOfMass.x, scale.x), unscale(body->centerOfMass.y, scale.y),
                   unscale(body->centerOfMass.z, scale.z)};
    return target->TransformPoint(local) + lift;
}
