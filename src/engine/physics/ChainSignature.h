#pragma once
// Signatures of an object's place in the scene, for the physics services (3D and 2D) to see
// which colliders and bodies moved or changed parents since their last step. Only the services'
// own files include this.
#include <cstdint>

#include "engine/core/Object.h"

namespace rt::physics_detail {

// The signatures below are compared only with themselves. Each step of a walk up is a rotation
// and an exclusive or (no multiply in the chain of steps), so a change of one object's term
// always changes the whole.
inline uint64_t HashStep(uint64_t h, uint64_t term) { return ((h << 7) | (h >> 57)) ^ term; }
inline uint64_t PlaceTerm(const SceneObject* o) {
    return reinterpret_cast<uintptr_t>(o) ^ (uint64_t(o->transformVersion()) * 0x9e3779b97f4a7c15ull);
}
// The transforms of an object and its ancestors up to (not including) `stop`: changes when any
// of them moves or the chain is re-parented.
inline uint64_t ChainHash(const SceneObject* o, const SceneObject* stop = nullptr) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (; o && o != stop; o = o->parent()) h = HashStep(h, PlaceTerm(o));
    return h;
}
inline uint64_t ParentSig(const SceneObject* o) {
    uint64_t h = 0x84222325cbf29ce4ull;
    for (o = o->parent(); o; o = o->parent()) h = HashStep(h, reinterpret_cast<uintptr_t>(o));
    return h;
}
}  // namespace rt::physics_detail
