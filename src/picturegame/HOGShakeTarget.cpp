/*
 * Shakes the target by placing it each frame at a random offset from the rest position read at
 * scene start. StartShake restores full strength and time, so a call during a shake begins it
 * anew. Update then counts the time down, shrinks the strength and finally puts the target back.
 */
#include "picturegame/HOGShakeTarget.h"

#include "engine/core/Engine.h"

namespace picturegame {

namespace {
// A target closer than this to its rest position counts as already there.
constexpr float kRestDistanceSq = 1e-10f;
}  // namespace

RT_REGISTER(HOGShakeTarget) {
    c.Field("strength", &HOGShakeTarget::strength);
    c.Field("decay", &HOGShakeTarget::decay);
    c.Field("shakeTime", &HOGShakeTarget::shakeTime);
    c.Field("shakeTarget", &HOGShakeTarget::shakeTarget);
    c.Field("isShaking", &HOGShakeTarget::isShaking);
    c.Op("StartShake", &HOGShakeTarget::StartShake);
}

void HOGShakeTarget::Start() {
    thisTransform = object();
    strengthDefault = strength;
    shakeTimeDefault = shakeTime;
    if (!shakeTarget) shakeTarget = thisTransform;
    originPos = shakeTarget->position();
}

void HOGShakeTarget::StartShake() {
    isShaking = true;
    strength = strengthDefault;
    shakeTime = shakeTimeDefault;
}

void HOGShakeTarget::Update() {
    if (!isShaking || !shakeTarget) return;
    if (shakeTime <= 0) {
        if ((shakeTarget->position() - originPos).SqrLength() >= kRestDistanceSq) shakeTarget->SetPosition(originPos);
        shakeTime = 0;
        isShaking = false;
        return;
    }
    shakeTime -= time().deltaTime;
    rt::Random& random = engine().random();
    // Offsets start from the rest position, not the current one, so they never add up to a drift.
    float x = originPos.x + random.Range(-strength.x, strength.x);
    float y = originPos.y + random.Range(-strength.y, strength.y);
    float z = originPos.z + random.Range(-strength.z, strength.z);
    shakeTarget->SetPosition({x, y, z});
    // With a decay of 0.8, two frames leave 0.64 of the strength.
    strength *= decay;
}

}  // namespace picturegame
