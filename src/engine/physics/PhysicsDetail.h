#pragma once
// What the 3D physics service's files share: its constants, conversions between our math and
// Bullet's, and small helpers. Only the service's own files include this.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/physics/ChainSignature.h"
#include "engine/physics/PhysicsWorld.h"

namespace rt {
namespace physics_detail {

// A body moved by code by more than this in one step is teleported, not swept: a kinematic
// body moved a little each frame pushes what it meets, one put somewhere else does not fling it.
constexpr float kKinematicTeleportDistance = 5.0f;
constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
constexpr float kFriction = 0.6f;

constexpr int kMaskDynamicSolid = kGroupStaticSolid | kGroupStaticTrigger | kGroupKinematicSolid | kGroupRigidTrigger |
                                  kGroupDynamicSolid | kGroupsForeign;
constexpr int kMaskKinematicSolid = kGroupStaticTrigger | kGroupRigidTrigger | kGroupDynamicSolid | kGroupsForeign;
constexpr int kMaskStaticSolid =
    kGroupRigidTrigger | kGroupDynamicSolid | (kGroupsForeign & ~btBroadphaseProxy::StaticFilter);
constexpr int kMaskStaticTrigger = kGroupKinematicSolid | kGroupRigidTrigger | kGroupDynamicSolid |
                                   (kGroupsForeign & ~btBroadphaseProxy::StaticFilter);
constexpr int kMaskRigidTrigger = kMaskDynamicSolid;

inline btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 V(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat Q(const btQuaternion& q) {
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())}.Normalized();
}
inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Linear drag (v *= 1 / (1 + drag dt) per step) as Bullet damping (v *= (1 - d)^dt).
inline float DampingFor(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0;
    float keep = 1.0f / (1.0f + drag * dt);
    float d = 1.0f - std::pow(keep, 1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

template <class F> void CallScripts(SceneObject* o, F&& f) {
    if (!o || o->destroyed()) return;
    auto& comps = o->components();
    size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Script* s = AsScript(comps[i].get());
        if (s && s->isActiveAndEnabled()) f(*s);
    }
}

inline Physics::Impl* ImplOf(Component& c) {
    auto* p = c.engine().Get<Physics>();
    return p ? &p->impl() : nullptr;
}

}  // namespace physics_detail
}  // namespace rt
