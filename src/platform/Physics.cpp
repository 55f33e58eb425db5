// 3D physics on Bullet, and the taps on colliders. See PhysicsWorld.h for how the scene maps
// onto the Bullet world.
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Input.h"
#include "platform/PhysicsWorld.h"
#include "platform/Registry.h"

namespace rt {

using namespace physics_detail;

RT_SUBSYSTEM(Physics, 20);

namespace {

// A body moved by code by more than this in one step is teleported, not swept: a kinematic
// body moved a little each frame pushes what it meets, one put somewhere else does not fling it.
constexpr float kKinematicTeleportDistance = 5.0f;
// Floor for half extents and radii, so a collider of size or scale 0 still has a volume and the
// ray tests can divide by its radius.
constexpr float kMinExtent = 1e-4f;
// Bullet reads mass 0 as a body that cannot move, so a dynamic body gets at least this much.
constexpr float kMinMass = 1e-4f;
// Bullet by default multiplies the frictions of the two sides, so two of these surfaces meet with
// 0.6 x 0.6 = 0.36.
constexpr float kFriction = 0.6f;

// Bullet forms a pair when each side's mask contains the other's group, so a change to one of
// these masks needs its counterpart in the other. Together they follow the same rules as
// PairAllowed, which spares the broadphase pairs that could have no effect.
constexpr int kMaskDynamicSolid = kGroupStaticSolid | kGroupStaticTrigger | kGroupKinematicSolid | kGroupRigidTrigger |
                                  kGroupDynamicSolid | kGroupsForeign;
// Static and kinematic solids are left out, since two things the solver cannot move have nothing
// to settle.
constexpr int kMaskKinematicSolid = kGroupStaticTrigger | kGroupRigidTrigger | kGroupDynamicSolid | kGroupsForeign;
constexpr int kMaskStaticSolid = kGroupRigidTrigger | kGroupDynamicSolid | (kGroupsForeign & ~btBroadphaseProxy::StaticFilter);
// A trigger without a body ignores static solids and other such triggers; it meets what has a
// Rigidbody behind it.
constexpr int kMaskStaticTrigger = kGroupKinematicSolid | kGroupRigidTrigger | kGroupDynamicSolid |
                                   (kGroupsForeign & ~btBroadphaseProxy::StaticFilter);
constexpr int kMaskRigidTrigger = kMaskDynamicSolid;

inline btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 V(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
// Normalised because repeated integration lets a rotation drift slightly away from unit length.
inline Quat Q(const btQuaternion& q) { return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())}.Normalized(); }
inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Each result feeds into the next call, so the same values in another order give another hash;
// swapping two ancestors shows up.
inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}
// The transforms of an object and its ancestors up to (not including) `stop`: changes when any
// of them moves or the chain is re-parented.
uint64_t ChainHash(const SceneObject* o, const SceneObject* stop = nullptr) {
    uint64_t h = 0xcbf29ce484222325ull;
    // With the body's object as stop, moving the whole body leaves a child's hash unchanged, and a
    // move of the child within the body changes it.
    for (; o && o != stop; o = o->parent()) {
        h = Mix(h, reinterpret_cast<uintptr_t>(o));
        h = Mix(h, o->transformVersion());
    }
    return h;
}
// Covers which ancestors there are but not where they stand, so it changes on re-parenting and not
// on movement. Sync uses it to decide whether colliders need a new owner.
uint64_t ParentSig(const SceneObject* o) {
    uint64_t h = 0x84222325cbf29ce4ull;
    for (o = o->parent(); o; o = o->parent()) h = Mix(h, reinterpret_cast<uintptr_t>(o));
    return h;
}

// Unity-style drag (v *= 1 / (1 + drag dt) per step) as Bullet damping (v *= (1 - d)^dt).
float DampingFor(float drag, float dt) {
    // Zero, negative and NaN values give no damping, which also avoids a division by a zero step.
    if (!(drag > 0) || !(dt > 0)) return 0;
    // For drag 1 and steps of 0.02 s, keep is 1 / 1.02 = 0.980 and d is 1 - 0.980^50, about 0.63.
    // Bullet then applies (1 - 0.63)^0.02 per step, which is 0.980 again.
    float keep = 1.0f / (1.0f + drag * dt);
    float d = 1.0f - std::pow(keep, 1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

// Calls f on the active scripts of an object. A callback may add or remove components, so the walk
// is by index, stops at the old count, and checks the current size as well.
template <class F> void CallScripts(SceneObject* o, F&& f) {
    if (!o || o->destroyed()) return;
    auto& comps = o->components();
    size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        auto* s = dynamic_cast<Script*>(comps[i].get());
        // Tested just before each call, since an earlier script may have disabled this one or
        // hidden the object.
        if (s && s->isActiveAndEnabled()) f(*s);
    }
}

// Gives null when the engine has no physics service, so callers test the result.
Physics::Impl* ImplOf(Component& c) {
    auto* p = c.engine().Get<Physics>();
    return p ? &p->impl() : nullptr;
}

// ---- exact ray tests in a shape's own frame (unit direction; hits from outside only) ----

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t, btVector3& n) {
    // With a unit direction the hit solves t^2 + 2bt + cc = 0, and the smaller root is the entry.
    // From (0, 0, -5) along +z at radius 1: b = -5, cc = 24, disc = 1, so t = 4 and the normal is
    // (0, 0, -1).
    btVector3 m = o - c;
    btScalar b = m.dot(d);
    btScalar cc = m.dot(m) - r * r;
    if (cc <= 0) return false;  // starts inside
    // The start is outside here, so a positive b means that the ray leads away from the sphere.
    if (b > 0) return false;
    btScalar disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    // The hit lies r from the centre, so dividing by r gives unit length.
    n = (m + d * t) / r;
    return true;
}

// Cuts the ray with the pair of faces of each axis; it is inside the box from the latest entry to
// the earliest exit. With half extents 1, from (-3, 0, 0) along +x the x faces give 2 and 4, so
// the hit is at 2 with normal (-1, 0, 0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces either misses the box or is not limited by this axis;
        // dividing by its direction would give infinities.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        btScalar inv = 1 / d[i];
        btScalar t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        // A ray in the positive direction enters through the face at -h, whose normal is negative;
        // the swap below handles the opposite case.
        btScalar s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        // It leaves one pair of faces before it enters another, so it passes the box by.
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0) return false;  // parallel inside, or starts inside
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Tries the straight side and both round ends, and keeps the nearest hit. The capsule is centred
// on the origin and halfStraight reaches from there to the centre of either end.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar halfStraight, btScalar r, btScalar& t,
                btVector3& n) {
    // Inside: nearer the axis segment than the radius.
    btScalar along = std::clamp(btScalar(o[axis]), -halfStraight, halfStraight);
    btVector3 closest(0, 0, 0);
    closest[axis] = along;
    if ((o - closest).length2() <= r * r) return false;
    bool hit = false;
    btScalar best = BT_LARGE_FLOAT;
    // The straight part.
    btVector3 o2 = o, d2 = d;
    // Without the component along the axis the side becomes a circle in a plane. The shortened
    // direction is no longer of unit length, so its square a stays in the quadratic.
    o2[axis] = 0;
    d2[axis] = 0;
    btScalar a = d2.dot(d2);
    // A ray along the axis cannot cross the side and can meet only the ends.
    if (a > 1e-12f) {
        btScalar b = o2.dot(d2), c = o2.dot(o2) - r * r;
        btScalar disc = b * b - a * c;
        if (disc >= 0) {
            btScalar tc = (-b - std::sqrt(disc)) / a;
            btScalar y = o[axis] + d[axis] * tc;
            // A hit on the endless cylinder counts only within the straight part; beyond it the
            // round ends take over.
            if (tc >= 0 && y >= -halfStraight && y <= halfStraight) {
                best = tc;
                n = (o2 + d2 * tc) / r;
                hit = true;
            }
        }
    }
    // The round ends.
    for (btScalar s : {-halfStraight, halfStraight}) {
        btVector3 c(0, 0, 0);
        c[axis] = s;
        btScalar ts;
        btVector3 ns;
        // Whole spheres are tested. A hit on the half buried in the straight part cannot win, as
        // the ray must have crossed the capsule's surface sooner.
        if (RaySphere(o, d, c, r, ts, ns) && ts < best) {
            best = ts;
            n = ns;
            hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

// Expects the ray in the shape's own frame, where each shape is centred on the origin; the
// collider's centre offset is already in the transform that Test applies.
bool RayShape(const ColliderRec& c, const btVector3& o, const btVector3& d, btScalar& t, btVector3& n) {
    switch (c.kind) {
        case ShapeKind::Box: return RayBox(o, d, Bt(c.halfExtents), t, n);
        case ShapeKind::Sphere: return RaySphere(o, d, btVector3(0, 0, 0), c.scaledRadius, t, n);
        case ShapeKind::Capsule: return RayCapsule(o, d, c.axis, c.halfStraight, c.scaledRadius, t, n);
    }
    return false;
}

// Uses Bullet just to list candidates. needsCollision runs the exact test for each and then
// declines it, so Bullet's own narrow test is skipped; that method is const, which is why the
// results are mutable. best starts at the ray's length, so hits beyond it are ignored.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from, dir;
    btScalar length;
    bool hitTriggers;
    mutable btScalar best;
    mutable ColliderRec* hit = nullptr;
    mutable btVector3 normal{0, 1, 0};

    RayCallback(const btVector3& f, const btVector3& d, btScalar len, bool triggers)
        : from(f), dir(d), length(len), hitTriggers(triggers), best(len) {}

    void Test(ColliderRec* c, const btTransform& t) const {
        // The transform has rotation and position but no scale, so a distance found in the local
        // frame is the same in the world. For the direction the transposed basis serves as the
        // inverse.
        btVector3 lo = t.invXform(from);
        btVector3 ld = t.getBasis().transpose() * dir;
        btScalar tt;
        btVector3 ln;
        if (RayShape(*c, lo, ld, tt, ln) && tt <= best) {
            if (tt == best && hit && hit->id > c->id) return;  // equal distance: the later one
            best = tt;
            hit = c;
            normal = (t.getBasis() * ln).normalized();
        }
    }
    // Every candidate the broadphase finds along the ray comes here; the exact test is ours.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Proxy* p = Physics::Impl::ProxyOf(obj);
        // Objects that carry no proxy of ours are not reported.
        if (!p) return false;
        if (ColliderRec* c = p->collider) {
            // A collider that has left its role or has no shape yet cannot be hit, even if its
            // object is still listed.
            if (c->dead || c->role == Role::Out || !c->shape) return false;
            if (c->isTrigger && !hitTriggers) return false;
            Test(c, obj->getWorldTransform());
        } else if (BodyRec* b = p->body) {
            if (b->dead || !b->compound) return false;
            // The children of a body are tested one by one, so the hit names the collider and not
            // just the body.
            for (ColliderRec* c : b->children) {
                // The index is -1 from the time a sibling leaves until the compound is rebuilt.
                if (c->childIndex < 0 || c->childIndex >= b->compound->getNumChildShapes()) continue;
                Test(c, obj->getWorldTransform() * b->compound->getChildTransform(c->childIndex));
            }
        }
        return false;
    }
    // The base class demands this method, but as needsCollision declines each candidate it is not
    // reached.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

}  // namespace

// ---------------------------------------------------------------- the service

Physics::Impl::Impl(Physics& owner) : physics(owner) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps plain pointers to the four parts made above, so they have to outlive it.
    worldOwner = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world = worldOwner.get();
    world->setGravity(Bt(owner.gravity()));
    pairs.reserve(64);
    current.reserve(64);
}

Physics::Impl::~Impl() {
    // Components that outlive the service (none in a normal shutdown) forget it.
    for (auto& b : bodies) {
        // Taken out of the world before its memory goes, since the world keeps a plain pointer to
        // it.
        if (b->inWorld) world->removeRigidBody(b->body.get());
        if (b->rb) {
            b->rb->record = nullptr;
            b->rb->body = nullptr;
        }
    }
    for (auto& c : colliders) {
        if (c->inWorld) world->removeCollisionObject(c->object.get());
        if (c->collider) {
            c->collider->record = nullptr;
            c->collider->shape = nullptr;
        }
    }
    colliders.clear();
    bodies.clear();
}

// The tag marks objects whose user pointer is one of our proxies. For others the pointer may mean
// something else, so it is not read.
Proxy* Physics::Impl::ProxyOf(const btCollisionObject* o) {
    if (!o || o->getUserIndex2() != Proxy::kTag) return nullptr;
    return static_cast<Proxy*>(o->getUserPointer());
}

// Finds the collider behind a Bullet object. For a compound body childIndex selects the part; an
// index out of range gives the first child, and a body without children gives null.
Collider* Physics::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    Proxy* p = ProxyOf(o);
    if (!p) return nullptr;
    if (p->collider) return p->collider->dead ? nullptr : p->collider->collider;
    if (p->body && !p->body->dead) {
        auto& ch = p->body->children;
        if (childIndex >= 0 && childIndex < int(ch.size())) return ch[size_t(childIndex)]->collider;
        if (!ch.empty()) return ch.front()->collider;
    }
    return nullptr;
}

SceneObject* Physics::Impl::ObjectOf(const btCollisionObject* o, int childIndex) const {
    if (Collider* c = ColliderOf(o, childIndex)) return c->object();
    Proxy* p = ProxyOf(o);
    // A body with no colliders still stands for the object that carries its Rigidbody.
    if (p && p->body && !p->body->dead && p->body->rb) return p->body->rb->object();
    return nullptr;
}

Rigidbody* Physics::Impl::RigidbodyOf(const btCollisionObject* o) const {
    Proxy* p = ProxyOf(o);
    if (!p) return nullptr;
    if (p->body) return p->body->dead ? nullptr : p->body->rb;
    // A trigger has a Bullet object of its own, so its body is reached through the owner.
    if (p->collider && p->collider->owner && !p->collider->owner->dead) return p->collider->owner->rb;
    return nullptr;
}

btRigidBody* Physics::Impl::BodyOf(Rigidbody* rb) {
    if (!rb || !rb->record) return nullptr;
    // Brings the body up to date first, so that a caller working on it directly finds the mass and
    // shape that the scene asks for now.
    Prepare(rb->record);
    return rb->record->body.get();
}

// Gravity is set body by body because the bodies opt out of the world's own. Dynamic ones are
// woken, as a sleeping body would otherwise not notice the change.
void Physics::Impl::SetGravity(Vec3 g) {
    world->setGravity(Bt(g));
    for (auto& b : bodies) {
        if (b->dead) continue;
        ApplyGravity(b.get());
        if (!b->kinematicApplied) b->body->activate(true);
    }
}

void Physics::Impl::SceneUnloading() {
    // The old scene's pairs end without events (a walk over them in progress stops).
    if (delivering) deliveryAborted = true;
    pairs.clear();
    current.clear();
}

// ---------------------------------------------------------------- records

void Physics::Impl::AddBody(Rigidbody* rb) {
    auto b = std::make_unique<BodyRec>();
    b->rb = rb;
    b->id = nextId++;
    b->proxy.body = b.get();
    // Starts with the empty shape and a stand-by inertia; RebuildBody sets the real ones. There is
    // no motion state, because PlaceBody and WriteBack carry the transforms.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb->mass, kMinMass), nullptr, &b->empty, btVector3(1, 1, 1));
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = 0.05f;
    info.m_angularSleepingThreshold = 0.05f;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(&b->proxy);
    b->body->setUserIndex2(Proxy::kTag);
    // Otherwise adding the body to the world would overwrite its gravity with the world's.
    b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The false leaves out the compound's own search tree over its children.
    b->compound = std::make_unique<btCompoundShape>(false);
    rb->record = b.get();
    rb->body = b->body.get();
    bodies.push_back(std::move(b));
    // The body is not in the world yet; the next Sync assigns the roles and lets it join.
    structureDirty = true;
}

// Detaches the record from everything that uses it and marks it dead. Its memory stays until
// PurgeDead, since pairs and a running event walk may still point at it.
void Physics::Impl::RemoveBody(BodyRec* b) {
    if (b->dead) return;
    // Colliders that belonged to this body fall back to having no role; structureDirty makes the
    // next Sync give them to a body further up or turn them static.
    for (auto& c : colliders)
        if (!c->dead && c->owner == b) Leave(c.get());
    if (b->inWorld) {
        world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    b->children.clear();
    if (b->rb) {
        b->rb->record = nullptr;
        b->rb->body = nullptr;
    }
    b->rb = nullptr;
    b->dead = true;
    anyDead = true;
    structureDirty = true;
}

void Physics::Impl::AddCollider(Collider* col) {
    auto c = std::make_unique<ColliderRec>();
    c->collider = col;
    // Identifiers grow with each record. They order the two sides of a pair and settle ray hits at
    // equal distance.
    c->id = nextId++;
    c->proxy.collider = c.get();
    // The type is looked up once here, and the later static casts rely on kind.
    if (dynamic_cast<SphereCollider*>(col)) c->kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(col)) c->kind = ShapeKind::Capsule;
    else c->kind = ShapeKind::Box;
    c->parentSig = ParentSig(col->object());
    col->record = c.get();
    col->shape = nullptr;
    colliders.push_back(std::move(c));
    structureDirty = true;
}

// No new assignment of roles is needed, because no other collider depends on this one. If it was
// part of a body, Leave marks that body's compound for a rebuild.
void Physics::Impl::RemoveCollider(ColliderRec* c) {
    if (c->dead) return;
    if (c->role != Role::Out) {
        Leave(c);
        // Pairs recorded with the old epoch no longer pass Live, so no exit event is sent for
        // them.
        ++c->epoch;
    }
    if (c->collider) {
        c->collider->record = nullptr;
        c->collider->shape = nullptr;
    }
    c->collider = nullptr;
    c->dead = true;
    anyDead = true;
}

void Physics::Impl::PurgeDead() {
    // The event walk holds pointers to records, so freeing waits for a later Sync.
    if (delivering) return;
    auto deadPair = [](const Pair& p) { return p.a->dead || p.b->dead; };
    // Pairs go before the records, because the test reads the records through them.
    std::erase_if(pairs, deadPair);
    std::erase_if(current, deadPair);
    std::erase_if(colliders, [](const std::unique_ptr<ColliderRec>& c) { return c->dead; });
    std::erase_if(bodies, [](const std::unique_ptr<BodyRec>& b) { return b->dead; });
    anyDead = false;
}

// Reads the collider's shape fields; true when they changed since the shape was built.
bool Physics::Impl::ReadColliderFields(ColliderRec* c) {
    Collider* col = c->collider;
    bool changed = false;
    // Compares by negated ==, copies the new value into the record and notes the change, so direct
    // writes to the fields by scripts are noticed without any call.
    auto set = [&changed](auto& cached, const auto& now) {
        if (!(cached == now)) {
            cached = now;
            changed = true;
        }
    };
    switch (c->kind) {
        case ShapeKind::Box: set(c->size, static_cast<BoxCollider*>(col)->size); break;
        case ShapeKind::Sphere: set(c->radius, static_cast<SphereCollider*>(col)->radius); break;
        case ShapeKind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(col);
            set(c->radius, cap->radius);
            set(c->height, cap->height);
            set(c->direction, cap->direction);
            break;
        }
    }
    set(c->center, col->center);
    // The flag stays set until BuildShape clears it, so a change read here is not lost if the
    // rebuild comes later. A moved centre counts too, because it shifts the shape's place and the
    // body's centre of mass.
    if (changed) c->shapeDirty = true;
    return c->shapeDirty;
}

// Builds the Bullet shape with the scale worked into its measures, and records the same numbers
// for the ray tests and the volume for the mass distribution. Whoever calls it must have taken the
// old shape out of use, as it is freed here.
void Physics::Impl::BuildShape(ColliderRec* c) {
    Vec3 s = Abs(c->scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c->kind) {
        case ShapeKind::Box: {
            // Size (2, 1, 1) at scale (-3, 1, 1) gives half extents (3, 0.5, 0.5); a mirrored
            // scale makes no difference to a box.
            Vec3 h = Scale(Abs(c->size), s) * 0.5f;
            h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
            c->halfExtents = h;
            c->volume = 8 * h.x * h.y * h.z;
            auto box = std::make_unique<btBoxShape>(Bt(h));
            float smallest = std::min({h.x, h.y, h.z});
            // Bullet's usual margin of 0.04 is too thick for thin boxes, so it is held to a fifth
            // of the smallest half extent: a half extent of 0.05 gets 0.01.
            box->setMargin(std::min(btScalar(0.04), btScalar(smallest * 0.2f)));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere has to stay round, so under uneven scale the largest factor counts.
            float r = std::max(std::fabs(c->radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            c->scaledRadius = r;
            c->volume = 4.0f / 3.0f * kPi * r * r * r;
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(c->direction, 0, 2);
            float sa = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            // The length follows the scale along the capsule's axis, the radius the larger of the
            // other two.
            float so = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(c->radius) * so, kMinExtent);
            float total = std::fabs(c->height) * sa;
            // The height includes both round ends: height 2 with radius 0.5 leaves a straight part
            // of 1. A height below the diameter leaves 0, which is a sphere.
            float straight = std::max(total - 2 * r, 0.0f);
            c->axis = axis;
            c->scaledRadius = r;
            c->halfStraight = straight * 0.5f;
            c->volume = kPi * r * r * straight + 4.0f / 3.0f * kPi * r * r * r;
            if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else shape = std::make_unique<btCapsuleShape>(r, straight);
            break;
        }
    }
    c->shape = std::move(shape);
    c->shapeDirty = false;
    if (c->collider) c->collider->shape = c->shape.get();
}

// ---------------------------------------------------------------- roles

void Physics::Impl::Leave(ColliderRec* c) {
    // Takes a collider out of whatever part it plays, leaving it with no role, owner or object in
    // the world. Calling it on one that is already out changes nothing.
    if (c->role == Role::Child && c->owner) {
        BodyRec* b = c->owner;
        // The compound lets go of every child now (its shapes may change before the rebuild).
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
        // The compound is empty now, so the siblings' old indices would point at nothing; -1 makes
        // the ray test and MoveChildren skip them.
        for (ColliderRec* ch : b->children) ch->childIndex = -1;
        std::erase(b->children, c);
        b->compoundDirty = true;
    }
    if (c->inWorld) {
        world->removeCollisionObject(c->object.get());
        c->inWorld = false;
    }
    // The epoch is left as it is. Callers raise it when the collider really goes, so a plain
    // change of role does not by itself invalidate its pairs.
    c->role = Role::Out;
    c->owner = nullptr;
    c->childIndex = -1;
}

// Puts a collider into its new role. A child just joins its body's list and gets its shape in
// RebuildBody; static colliders and triggers get a Bullet object of their own at once.
void Physics::Impl::Enter(ColliderRec* c, Role role, BodyRec* owner) {
    c->role = role;
    c->owner = owner;
    c->isTrigger = c->collider->isTrigger;
    if (role == Role::Out) return;
    if (role == Role::Child) {
        owner->children.push_back(c);
        owner->compoundDirty = true;
        return;
    }
    ReadColliderFields(c);
    c->scale = c->collider->object()->lossyScale();
    BuildShape(c);
    AddOwnObject(c);
}

void Physics::Impl::AddOwnObject(ColliderRec* c) {
    // Bullet takes group and mask when an object is added, so a change of role means leaving the
    // world and joining again.
    if (c->inWorld) {
        world->removeCollisionObject(c->object.get());
        c->inWorld = false;
    }
    if (!c->object) {
        c->object = std::make_unique<btCollisionObject>();
        c->object->setUserPointer(&c->proxy);
        c->object->setUserIndex2(Proxy::kTag);
        c->object->setFriction(kFriction);
    }
    btCollisionObject* o = c->object.get();
    o->setCollisionShape(c->shape.get());
    int group, mask;
    // Three cases: a static solid, a trigger that moves with a body, and a trigger standing alone.
    if (c->role == Role::Static) {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // As Bullet's own static bodies: resting bodies asleep on it cost nothing.
        o->forceActivationState(ISLAND_SLEEPING);
        group = kGroupStaticSolid;
        mask = kMaskStaticSolid;
    } else if (c->owner) {
        // Kinematic, since it follows its body, and without response, so contacts are found but
        // nothing is pushed.
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(DISABLE_DEACTIVATION);
        group = kGroupRigidTrigger;
        mask = kMaskRigidTrigger;
    } else {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet skips a pair in which both sides sleep. Keeping the trigger awake keeps the
        // contact with a body resting inside it, so that body does not seem to leave.
        o->forceActivationState(DISABLE_DEACTIVATION);
        group = kGroupStaticTrigger;
        mask = kMaskStaticTrigger;
    }
    PlaceOwnObject(c);
    world->addCollisionObject(o, group, mask);
    c->inWorld = true;
    // The current place is noted, so the next Sync does not take it for a move.
    c->hash = ChainHash(c->collider->object());
    c->hashValid = true;
}

// Moves a collider's own Bullet object to where its scene object is now.
void Physics::Impl::PlaceOwnObject(ColliderRec* c) {
    SceneObject* x = c->collider->object();
    // TransformPoint applies the object's scale to the centre offset; the Bullet transform itself
    // carries no scale.
    btTransform t(Bt(x->rotation()), Bt(x->TransformPoint(c->center)));
    btCollisionObject* o = c->object.get();
    btVector3 lo0, hi0;
    bool wake = c->inWorld && c->role == Role::Static;
    // The old bounds have to be read before the transform changes.
    if (wake) o->getCollisionShape()->getAabb(o->getWorldTransform(), lo0, hi0);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    if (!c->inWorld) return;
    world->updateSingleAabb(o);
    if (!wake) return;
    // Bodies asleep where it was or where it is now wake up and notice the move.
    btVector3 lo1, hi1;
    o->getCollisionShape()->getAabb(t, lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    // The margin takes in bodies that merely rest against the collider and whose bounds may just
    // fail to overlap it.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Static and kinematic objects do not fall asleep in a way that matters here, so just
            // dynamic bodies are woken.
            if (!other->isStaticOrKinematicObject()) other->activate(true);
            return true;
        }
    } waker;
    broadphase->aabbTest(lo0 - pad, hi0 + pad, waker);
}

// Decides for each collider whether it is out, a static solid, part of a body or a trigger, and
// touches just those whose answer has changed, so the others keep their contacts.
void Physics::Impl::AssignRoles() {
    for (auto& up : colliders) {
        ColliderRec* c = up.get();
        if (c->dead) continue;
        Collider* col = c->collider;
        SceneObject* x = col->object();
        Role want = Role::Out;
        BodyRec* owner = nullptr;
        if (col->enabled() && x->activeInHierarchy() && !x->destroyed()) {
            // The owner is the nearest Rigidbody, starting at the collider's own object and going
            // up: a wheel under a car without a Rigidbody of its own belongs to the car.
            for (SceneObject* o = x; o; o = o->parent()) {
                auto* rb = o->GetComponent<Rigidbody>();
                if (rb && rb->record && !rb->record->dead) {
                    owner = rb->record;
                    break;
                }
            }
            // A trigger remembers its owner but is not built into the compound, as it must not
            // push or add mass.
            if (col->isTrigger) want = Role::Trigger;
            else want = owner ? Role::Child : Role::Static;
        }
        if (want == c->role && owner == c->owner && col->isTrigger == c->isTrigger) continue;
        bool wasIn = c->role != Role::Out;
        Leave(c);
        // A collider that goes out ends its pairs silently. If it comes back between two steps, a
        // contact it still has counts as a new one.
        if (want == Role::Out && wasIn) ++c->epoch;
        Enter(c, want, want == Role::Out ? nullptr : owner);
    }
    // Done after the loop, because a body's groups depend on whether it has children.
    for (auto& b : bodies)
        if (!b->dead) UpdateBodyMembership(b.get());
}

// Lets a body join or leave the world according to its object's state, and joins it again when its
// groups change.
void Physics::Impl::UpdateBodyMembership(BodyRec* b) {
    bool want = !b->dead && b->rb && b->rb->object()->activeInHierarchy() && !b->rb->object()->destroyed();
    // A body without solid colliders keeps group and mask 0: it moves and falls but meets nothing.
    int group = 0, mask = 0;
    if (!b->children.empty()) {
        group = b->kinematicApplied ? kGroupKinematicSolid : kGroupDynamicSolid;
        mask = b->kinematicApplied ? kMaskKinematicSolid : kMaskDynamicSolid;
    }
    if (b->inWorld && (!want || group != b->group || mask != b->mask)) {
        world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    if (want && !b->inWorld) {
        // RebuildBody clears compoundDirty and calls back here at its end, so the second call
        // takes the path below and does not loop.
        if (b->compoundDirty) {
            RebuildBody(b);  // joins the world when built
            return;
        }
        b->group = group;
        b->mask = mask;
        world->addRigidBody(b->body.get(), group, mask);
        b->inWorld = true;
        ApplyGravity(b);  // adding may reset it
        b->hashValid = false;  // follow the object again
    }
}

// ---------------------------------------------------------------- bodies

void Physics::Impl::ApplyGravity(BodyRec* b) {
    btRigidBody* body = b->body.get();
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bool on = b->rb ? b->rb->useGravity : false;
    // The applied value is kept so that ApplyBodyParams can tell when a script has changed the
    // field.
    b->useGravity = on;
    body->setGravity(on && !b->kinematicApplied ? Bt(physics.gravity()) : btVector3(0, 0, 0));
}

// Scripts may write the Rigidbody's fields directly, so this compares them with what was last
// applied and passes only the differences to Bullet. With paramsApplied false the mass, damping
// inputs and constraints are brought in line with the fields.
void Physics::Impl::ApplyBodyParams(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body.get();
    float dt = rb.engine().time().fixedDeltaTime;
    bool kin = rb.isKinematic;
    bool massChanged = !b->paramsApplied || rb.mass != b->mass || kin != b->kinematicApplied;
    if (massChanged) {
        // False on the first application and during a rebuild, where RebuildBody sees to the
        // membership itself.
        bool kinChanged = b->paramsApplied && kin != b->kinematicApplied;
        b->mass = rb.mass;
        b->kinematicApplied = kin;
        int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kin) {
            // Bullet expects a kinematic body to have mass 0; the real mass stays in the record
            // for the way back.
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            float m = std::max(rb.mass, kMinMass);
            // localInertia is worked out for unit mass, so a mass of 4 makes it four times as
            // large.
            body->setMassProps(m, b->localInertia * m);
            body->setCollisionFlags(flags);
            // A body kept awake by another component (a vehicle's chassis) stays so; one that
            // was kinematic may sleep again.
            if (kinChanged || body->getActivationState() != DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        }
        body->updateInertiaTensor();
        ApplyGravity(b);
        // Kinematic and dynamic bodies use different groups, so the body has to join the world
        // anew.
        if (kinChanged) UpdateBodyMembership(b);
    }
    if (rb.useGravity != b->useGravity) ApplyGravity(b);
    // The step length belongs to the comparison because the Bullet damping is derived from it.
    if (rb.drag != b->drag || rb.angularDrag != b->angularDrag || dt != b->dampingStep) {
        b->drag = rb.drag;
        b->angularDrag = rb.angularDrag;
        b->dampingStep = dt;
        body->setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    }
    const RigidbodyConstraints& c = rb.constraints;
    const RigidbodyConstraints& a = b->constraints;
    if (!b->paramsApplied || std::memcmp(&c, &a, sizeof c) != 0) {
        b->constraints = c;
        // A factor of 0 stops the solver from moving the body along a frozen axis. Speed it
        // already has there is removed below, since the factor would not take it away.
        btVector3 lin(c.freezePositionX ? 0 : 1, c.freezePositionY ? 0 : 1, c.freezePositionZ ? 0 : 1);
        btVector3 ang(c.freezeRotationX ? 0 : 1, c.freezeRotationY ? 0 : 1, c.freezeRotationZ ? 0 : 1);
        body->setLinearFactor(lin);
        body->setAngularFactor(ang);
        body->setLinearVelocity(body->getLinearVelocity() * lin);
        body->setAngularVelocity(body->getAngularVelocity() * ang);
    }
    b->paramsApplied = true;
}

// Builds the body from its current children: shapes, centre of mass, compound, inertia, parameters
// and place, in that order, as each step uses the ones before.
void Physics::Impl::RebuildBody(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    SceneObject* o = rb.object();
    btRigidBody* body = b->body.get();
    btCompoundShape* compound = b->compound.get();
    bool wasIn = b->inWorld;
    // The world must not hold the body while its shape is exchanged; the last line lets it join
    // again.
    if (wasIn) {
        world->removeRigidBody(body);
        b->inWorld = false;
    }
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);

    Vec3 p = o->position();
    Quat q = o->rotation();
    // Turns world offsets into the body's own frame.
    Quat qi = q.Inverse();
    b->scale = o->lossyScale();
    // Each child's place in the body's frame (before the centre of mass shift), and its volume.
    Vec3 weighted;
    float volume = 0;
    for (ColliderRec* ch : b->children) {
        SceneObject* x = ch->collider->object();
        ReadColliderFields(ch);
        Vec3 s = x->lossyScale();
        // Scale is part of the shape, so a different scale needs a new shape.
        if (!(s == ch->scale) || !ch->shape) {
            ch->scale = s;
            ch->shapeDirty = true;
        }
        if (ch->shapeDirty) BuildShape(ch);
        ch->relHash = ChainHash(x, o);
        ch->hash = ChainHash(x);
        // Sums the centres weighted by volume: volume 1 at x = 0 and volume 3 at x = 4 give (0 +
        // 12) / 4 = 3.
        weighted += (qi * (x->TransformPoint(ch->center) - p)) * ch->volume;
        volume += ch->volume;
    }
    Vec3 com = rb.centerOfMass;
    if (!rb.centerOfMassSet) {
        com = volume > 0 ? weighted / volume : Vec3{};
        // Written back to the field, so that SyncBody finds both equal and does not take the
        // computed value for one set by a script.
        rb.centerOfMass = com;
    }
    b->com = com;

    // The compound, and the inertia of unit mass spread over the children by volume.
    btVector3 inertia(0, 0, 0);
    int index = 0;
    for (ColliderRec* ch : b->children) {
        SceneObject* x = ch->collider->object();
        // Bullet places a body's origin at its centre of mass, so the children are shifted by it.
        // In the example above they end up at x = -3 and x = 1.
        Vec3 lp = qi * (x->TransformPoint(ch->center) - p) - com;
        Quat lq = (qi * x->rotation()).Normalized();
        btTransform t(Bt(lq), Bt(lp));
        compound->addChildShape(t, ch->shape.get());
        ch->childIndex = index++;
        // The child's share of a total mass of 1; ApplyBodyParams scales the sum by the real mass.
        float m = volume > 0 ? ch->volume / volume : 0;
        btVector3 own;
        ch->shape->calculateLocalInertia(m, own);
        const btMatrix3x3& r = t.getBasis();
        for (int i = 0; i < 3; ++i) {
            btScalar v = 0;
            // Turns the child's inertia into the body's axes and keeps the diagonal, as Bullet
            // takes the local inertia as three values.
            for (int j = 0; j < 3; ++j) v += r[i][j] * r[i][j] * own[j];
            inertia[i] += v;
        }
        // Parallel axis theorem: a share of 0.75 at x = 1 adds 0.75 about y and z and nothing
        // about x.
        inertia += btVector3(lp.y * lp.y + lp.z * lp.z, lp.x * lp.x + lp.z * lp.z, lp.x * lp.x + lp.y * lp.y) * m;
    }
    // With no usable volume each axis gets 0.4 x 0.25 = 0.1, the value of a solid ball of radius
    // 0.5 and mass 1, so the body can still turn.
    if (b->children.empty() || !(inertia.length2() > 0)) inertia = btVector3(0.4f, 0.4f, 0.4f) * 0.25f;
    b->localInertia = inertia;
    body->setCollisionShape(b->children.empty() ? static_cast<btCollisionShape*>(&b->empty) : compound);
    b->compoundDirty = false;
    b->paramsApplied = false;  // mass properties again, with the new inertia
    ApplyBodyParams(b);
    // Placed as a teleport, so a changed centre of mass is not read as movement.
    PlaceBody(b, true);
    b->hash = ChainHash(o);
    b->hashValid = true;
    UpdateBodyMembership(b);
}

// Colliders moved under their body (wheels, animated parts): the compound follows them; the
// centre of mass and the inertia stay as last built.
void Physics::Impl::MoveChildren(BodyRec* b) {
    SceneObject* o = b->rb->object();
    Vec3 p = o->position();
    Quat qi = o->rotation().Inverse();
    btCompoundShape* compound = b->compound.get();
    for (ColliderRec* ch : b->children) {
        SceneObject* x = ch->collider->object();
        uint64_t h = ChainHash(x, o);
        // Children that did not move relative to the body are skipped, as are those the compound
        // does not hold at the moment.
        if (h == ch->relHash || ch->childIndex < 0 || ch->childIndex >= compound->getNumChildShapes()) continue;
        ch->relHash = h;
        Vec3 lp = qi * (x->TransformPoint(ch->center) - p) - b->com;
        Quat lq = (qi * x->rotation()).Normalized();
        // The false puts off the compound's bounds, which are recomputed once after the loop.
        compound->updateChildTransform(ch->childIndex, btTransform(Bt(lq), Bt(lp)), false);
    }
    compound->recalculateLocalAabb();
    if (b->inWorld) world->updateSingleAabb(b->body.get());
}

// Moves the Bullet body to its scene object, and decides whether a kinematic one is swept there or
// set down.
void Physics::Impl::PlaceBody(BodyRec* b, bool teleport) {
    SceneObject* o = b->rb->object();
    Quat q = o->rotation();
    // The body's origin is the centre of mass, so its offset is turned with the object and added;
    // WriteBack does the reverse.
    btTransform t(Bt(q), Bt(o->position() + q * b->com));
    btRigidBody* body = b->body.get();
    if (b->kinematicApplied && !teleport &&
        (t.getOrigin() - body->getWorldTransform().getOrigin()).length() > kKinematicTeleportDistance)
        teleport = true;
    body->setWorldTransform(t);
    // A kinematic body swept to its new place gets the velocity of the move in the next step.
    if (teleport || !b->kinematicApplied) body->setInterpolationWorldTransform(t);
    // A sleeping body would otherwise stay where it is put, even in mid-air.
    if (!b->kinematicApplied) body->activate(true);
    if (b->inWorld) world->updateSingleAabb(body);
}

// Called before a body is used between steps. If its structure is out of date a full Sync is
// needed; otherwise it is enough to apply its changed fields.
void Physics::Impl::Prepare(BodyRec* b) {
    if (!b || b->dead) return;
    if (structureDirty || b->compoundDirty || !b->paramsApplied) Sync();
    else ApplyBodyParams(b);
}

// Brings one body in line with the scene, choosing the cheapest way that is enough: a rebuild,
// moving children in the compound, or just new parameters and a new place.
void Physics::Impl::SyncBody(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    SceneObject* o = rb.object();
    // A script has written the field directly. From then on the value counts as chosen and is no
    // longer computed; before the first build the record has no value to compare with.
    if (!(rb.centerOfMass == b->com) && b->paramsApplied) {
        rb.centerOfMassSet = true;
        b->compoundDirty = true;
    }
    uint64_t h = ChainHash(o);
    bool moved = !b->hashValid || h != b->hash;
    // A new scale changes the shapes themselves, so moving the body is not enough.
    if (moved && !(o->lossyScale() == b->scale)) b->compoundDirty = true;
    bool childMoved = false;
    for (ColliderRec* ch : b->children) {
        // Called for its effect on the record as well as its result, so it runs for each child.
        if (ReadColliderFields(ch)) b->compoundDirty = true;
        if (ch->relHash != ChainHash(ch->collider->object(), o)) {
            childMoved = true;
            if (!(ch->collider->object()->lossyScale() == ch->scale)) b->compoundDirty = true;
        }
    }
    if (b->compoundDirty) {
        RebuildBody(b);
    } else {
        if (childMoved) MoveChildren(b);
        ApplyBodyParams(b);
        // For a kinematic body this passes false and leaves the choice to PlaceBody, which goes by
        // the distance.
        if (moved) PlaceBody(b, !b->smoothMove && !b->kinematicApplied);
        b->hash = h;
        b->hashValid = true;
    }
    b->smoothMove = false;
}

// ---------------------------------------------------------------- the step

void Physics::Impl::Sync() {
    // Brings the Bullet world in line with the scene, in order: dead records, roles, bodies, then
    // colliders with their own objects. Both Step and Raycast begin with it, so changes made by
    // scripts need no further notice.
    if (anyDead && !delivering) PurgeDead();
    for (auto& c : colliders) {
        if (c->dead) continue;
        // A changed trigger flag or a new parent can change a collider's role or owner.
        if (c->collider->isTrigger != c->isTrigger) structureDirty = true;
        uint64_t sig = ParentSig(c->collider->object());
        if (sig != c->parentSig) {
            c->parentSig = sig;
            structureDirty = true;
        }
    }
    if (structureDirty) {
        // Cleared first, so a request made while the roles are assigned is kept for the next Sync.
        structureDirty = false;
        AssignRoles();
    }
    // Bodies outside the world are passed over; hashValid is cleared when one joins again without
    // a rebuild, so it is then placed anew.
    for (auto& b : bodies)
        if (!b->dead && b->inWorld) SyncBody(b.get());
    for (auto& up : colliders) {
        ColliderRec* c = up.get();
        if (c->dead || (c->role != Role::Static && c->role != Role::Trigger)) continue;
        SceneObject* x = c->collider->object();
        bool rebuild = ReadColliderFields(c);
        uint64_t h = ChainHash(x);
        bool moved = !c->hashValid || h != c->hash;
        if (moved) {
            Vec3 s = x->lossyScale();
            if (!(s == c->scale)) {
                c->scale = s;
                rebuild = true;
            }
        }
        if (rebuild) {
            if (c->inWorld) {  // out of the world before its old shape goes
                world->removeCollisionObject(c->object.get());
                c->inWorld = false;
            }
            BuildShape(c);
            // Also places the object and notes its hash, so nothing is left to do for a move.
            AddOwnObject(c);
        } else if (moved) {
            PlaceOwnObject(c);
            c->hash = h;
            c->hashValid = true;
        }
    }
}

void Physics::Impl::Step(float dt) {
    Sync();
    for (auto& b : bodies)
        if (!b->dead && b->inWorld) b->velocityBeforeStep = V(b->body->getLinearVelocity());
    // With 0 substeps Bullet takes dt as a single step and keeps no time of its own;
    // Engine::StepPhysics already cuts time into fixed steps.
    world->stepSimulation(dt, 0, dt);
    aabbsStale = true;
    // Places are written before the events go out, so scripts see where the objects are after the
    // step.
    WriteBack();
    CollectPairs();
    DeliverEvents();
}

// Copies the simulated places to the scene objects. Kinematic bodies are skipped because the scene
// leads them, sleeping ones because they have not moved.
void Physics::Impl::WriteBack() {
    // Parents before children, so a child body's world place is not moved by its parent's.
    auto& order = writeOrder;
    order.clear();
    for (auto& b : bodies) {
        if (b->dead || !b->inWorld || b->kinematicApplied || !b->body->isActive()) continue;
        int depth = 0;
        for (SceneObject* o = b->rb->object()->parent(); o; o = o->parent()) ++depth;
        order.push_back({depth, b.get()});
    }
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& it : order) {
        BodyRec* b = it.second;
        const btTransform& t = b->body->getWorldTransform();
        Quat q = Q(t.getRotation());
        SceneObject* o = b->rb->object();
        // The reverse of PlaceBody: from the centre of mass back to the object's own origin.
        o->SetPosition(V(t.getOrigin()) - q * b->com);
        o->SetRotation(q);
    }
    // Noted after the last write, since moving a parent also changes the hash of a body below it.
    // With an outdated hash the next Sync would take the simulation's own movement for one made by
    // a script.
    for (const auto& it : order) it.second->hash = ChainHash(it.second->rb->object());
}

namespace {
// Finds the collider of a contact point. Without a usable index a compound is resolved only if it
// has a single child, as the choice would otherwise be arbitrary.
ColliderRec* Resolve(Proxy* p, int index) {
    if (ColliderRec* c = p->collider) return c->dead || c->role == Role::Out ? nullptr : c;
    BodyRec* b = p->body;
    if (!b || b->dead) return nullptr;
    if (index >= 0 && index < int(b->children.size())) return b->children[size_t(index)];
    return b->children.size() == 1 ? b->children.front() : nullptr;
}
// Parts of one body do not meet. A trigger needs a Rigidbody on at least one side, and a solid
// contact needs a body that is not kinematic.
bool PairAllowed(const ColliderRec* a, const ColliderRec* b) {
    if (a->owner && a->owner == b->owner) return false;  // parts of one body
    if (a->isTrigger || b->isTrigger) return a->owner || b->owner;
    return (a->owner && !a->owner->kinematicApplied) || (b->owner && !b->owner->kinematicApplied);
}
// Static and kinematic colliders count as standing still.
Vec3 VelocityOf(const ColliderRec* c) {
    return c->owner && !c->owner->kinematicApplied ? c->owner->velocityBeforeStep : Vec3{};
}
}  // namespace

void Physics::Impl::CollectPairs() {
    // Gathers what touches after this step into current, sorted by key with one entry for each
    // pair of colliders, which is the form DeliverEvents compares.
    current.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        // Bullet keeps a manifold while two bounding boxes overlap; without points nothing
        // touches.
        if (points == 0) continue;
        Proxy* p0 = ProxyOf(m->getBody0());
        Proxy* p1 = ProxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* c0 = Resolve(p0, pt.m_index0);
            ColliderRec* c1 = Resolve(p1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !PairAllowed(c0, c1)) continue;
            Pair pr;
            Vec3 normal = V(pt.m_normalWorldOnB);  // from body 1 toward body 0
            // The lower identifier becomes a, so a pair has the same key whichever way round
            // Bullet reports it. The normal is turned along and points from b toward a.
            if (c0->id < c1->id) {
                pr.a = c0;
                pr.b = c1;
                pr.normal = normal;
            } else {
                pr.a = c1;
                pr.b = c0;
                pr.normal = -normal;
            }
            // Identifiers 3 and 7 give a key with 3 in the upper half and 7 in the lower, so keys
            // sort by a and then by b.
            pr.key = (uint64_t(pr.a->id) << 32) | pr.b->id;
            pr.epochA = pr.a->epoch;
            pr.epochB = pr.b->epoch;
            pr.trigger = pr.a->isTrigger || pr.b->isTrigger;
            pr.point = V((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            pr.relativeVelocity = VelocityOf(pr.a) - VelocityOf(pr.b);
            current.push_back(pr);
        }
    }
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // Several points between the same two colliders collapse into one entry.
    current.erase(std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                  current.end());
}

namespace {
// The scripts of a collider's object, and of the object carrying its Rigidbody.
template <class F> void Notify(ColliderRec* c, F&& f) {
    if (c->dead || !c->collider) return;
    SceneObject* o = c->collider->object();
    // Read before the scripts run, because one of them may cause the collider to change its owner.
    BodyRec* owner = c->owner;
    CallScripts(o, f);
    // Both are checked again after the first round of scripts, and an object that carries both the
    // collider and the Rigidbody is not told twice.
    if (owner && !owner->dead && owner->rb && owner->rb->object() != o && !c->dead) CallScripts(owner->rb->object(), f);
}
// A pair still counts if neither collider was removed nor left the world since it was recorded.
bool Live(const Pair& p) {
    return !p.a->dead && !p.b->dead && p.a->epoch == p.epochA && p.b->epoch == p.epochB && p.a->collider && p.b->collider;
}
void Send(const Pair& p, bool enter) {
    if (!Live(p)) return;
    ColliderRec* a = p.a;
    ColliderRec* b = p.b;
    if (p.trigger) {
        Notify(a, [&](Script& s) {
            // Checked at each call, since an earlier script may have removed the other collider.
            if (b->collider) enter ? s.OnTriggerEnter(*b->collider) : s.OnTriggerExit(*b->collider);
        });
        Notify(b, [&](Script& s) {
            if (a->collider) enter ? s.OnTriggerEnter(*a->collider) : s.OnTriggerExit(*a->collider);
        });
        return;
    }
    // Each side gets the event from its own view: the normal points toward the receiver, and the
    // velocity is that of the other side relative to it.
    Collision ca{b->collider->object(), b->collider, p.point, p.normal, -p.relativeVelocity};
    Notify(a, [&](Script& s) { enter ? s.OnCollisionEnter(ca) : s.OnCollisionExit(ca); });
    // The scripts of a may have removed either collider, and cb needs both.
    if (b->dead || a->dead || !a->collider) return;
    Collision cb{a->collider->object(), a->collider, p.point, -p.normal, p.relativeVelocity};
    Notify(b, [&](Script& s) { enter ? s.OnCollisionEnter(cb) : s.OnCollisionExit(cb); });
}
}  // namespace

// Walks last step's pairs and this step's, both sorted by key, side by side. With old keys 3 and 5
// and new keys 5 and 8, pair 3 gets an exit, 5 gets nothing and 8 an enter.
void Physics::Impl::DeliverEvents() {
    delivering = true;
    deliveryAborted = false;
    size_t i = 0, j = 0;
    // Scripts may end the scene while they run: the lists are then cleared and the walk stops.
    while (!deliveryAborted && (i < pairs.size() || j < current.size())) {
        if (j >= current.size() || (i < pairs.size() && pairs[i].key < current[j].key)) {
            // Copied, because a script that ends the scene clears the lists while Send is still
            // using the pair.
            Pair p = pairs[i++];
            Send(p, false);
        } else if (i >= pairs.size() || current[j].key < pairs[i].key) {
            Pair p = current[j++];
            Send(p, true);
        } else {
            Pair old = pairs[i++];
            Pair now = current[j++];
            // A pair that changed between solid and trigger, or whose collider was out in the
            // meantime, ends and begins again. Live holds back the exit if the epoch has moved on.
            bool same = old.trigger == now.trigger && old.epochA == now.epochA && old.epochB == now.epochB;
            if (!same) {
                Send(old, false);
                Send(now, true);
            }
        }
    }
    // After an abort the lists have been cleared for the next scene and must stay empty.
    if (!deliveryAborted) pairs.swap(current);
    current.clear();
    delivering = false;
    deliveryAborted = false;
}

bool Physics::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    hit = RaycastHit{};
    Vec3 d = direction.Normalized();
    // A zero direction has no ray, and the negated comparison also turns away a NaN distance.
    if (d.SqrLength() == 0 || !(maxDistance > 0)) return false;
    // Lets the ray meet objects where the scene has them now, not where they were at the last
    // step.
    Sync();
    // After a step the bounds in the broadphase may lag behind the bodies; they are refreshed
    // once, for the first ray that needs them.
    if (aabbsStale) {
        world->updateAabbs();
        aabbsStale = false;
    }
    // The ray stops at the far side of everything in the world, for precision.
    btVector3 lo, hi;
    broadphase->getBroadphaseAabb(lo, hi);
    // Measures to the farthest corner of the world's bounds. With the world reaching 50 on each
    // axis from the origin, that is 86.6 + 1, so a ray of 1000 is cut to 87.6.
    Vec3 far{std::max(std::fabs(origin.x - float(lo.x())), std::fabs(origin.x - float(hi.x()))),
             std::max(std::fabs(origin.y - float(lo.y())), std::fabs(origin.y - float(hi.y()))),
             std::max(std::fabs(origin.z - float(lo.z())), std::fabs(origin.z - float(hi.z())))};
    float length = std::min(maxDistance, far.Length() + 1.0f);
    RayCallback cb(Bt(origin), Bt(d), length, hitTriggers);
    world->rayTest(Bt(origin), Bt(origin + d * length), cb);
    if (!cb.hit) return false;
    hit.collider = cb.hit->collider;
    hit.object = hit.collider->object();
    hit.distance = float(cb.best);
    hit.point = origin + d * hit.distance;
    hit.normal = V(cb.normal);
    return true;
}

// ---------------------------------------------------------------- Physics

Physics::Physics(Engine& e) : Subsystem(e), impl_(std::make_unique<Impl>(*this)) {}
Physics::~Physics() = default;

void Physics::SetGravity(Vec3 g) {
    // Stored first, because the call below reads it back through gravity() for each body.
    gravity_ = g;
    impl_->SetGravity(g);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    return impl_->Raycast(origin, direction, hit, maxDistance, hitTriggers);
}

void Physics::PhysicsStep(float dt) { impl_->Step(dt); }

void Physics::SceneUnloading() {
    impl_->SceneUnloading();
    // Gravity belongs to a scene: the next one starts from the default.
    SetGravity(kDefaultGravity);
}

// Sends OnTap to the scripts of the nearest object under each new press, whether it has a 3D or a
// 2D collider. Presses that the UI has taken are left out.
void Physics::DispatchTaps() {
    Input* in = engine().Get<Input>();
    if (!in) return;
    // The presses of this frame: the primary pointer's, and every touch that began (finger 0
    // is the pointer itself when the pointer plays a finger).
    Vec2 presses[16];
    int count = 0;
    bool pointerPressed = in->pointerDown();
    if (pointerPressed) presses[count++] = in->pointerDownPosition();
    for (const Touch& t : in->touches()) {
        // Touches beyond the sixteen places of the array are dropped for this frame.
        if (t.phase != TouchPhase::Began || count >= 16) continue;
        if (in->pointerIsFinger() && pointerPressed && t.fingerId == 0) continue;
        presses[count++] = t.position;
    }
    if (count == 0) return;
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    UiSystem* ui = engine().Get<UiSystem>();
    Physics2D* p2 = engine().Get<Physics2D>();
    for (int i = 0; i < count; ++i) {
        // A single press that the UI has taken is the UI's. With several at once each is tested by
        // itself, so one finger on a button does not block another on the scene.
        if (ui && ui->pressTaken() && (count == 1 || ui->HitTest(presses[i]))) continue;
        Ray ray = cam->ScreenPointToRay(presses[i]);
        float reach = std::max(cam->farClip - cam->nearClip, 0.0f);
        RaycastHit hit;
        // Triggers are included, so a collider that pushes nothing can still be tapped.
        bool hit3 = impl_->Raycast(ray.origin, ray.direction, hit, reach, true);
        float d2 = 0;
        CircleCollider2D* c2 = p2 ? p2->PickAlongRay(ray.origin, ray.direction, reach, &d2) : nullptr;
        SceneObject* target = nullptr;
        // The nearer hit wins, and at equal distance the 3D one. With no hit target stays null,
        // which CallScripts ignores.
        if (hit3 && (!c2 || hit.distance <= d2)) target = hit.object;
        else if (c2) target = c2->object();
        CallScripts(target, [](Script& s) { s.OnTap(); });
    }
}

// ---------------------------------------------------------------- Rigidbody

namespace {
// Reads a freeze setting: one boolean for the three axes or a list of three, in which integers
// count as true unless 0. An empty string means success.
std::string ReadAxes(const Json& j, bool& x, bool& y, bool& z) {
    if (j.is_boolean()) {
        x = y = z = j.get<bool>();
        return {};
    }
    if (!j.is_array() || j.size() != 3) return "expected true, false or a list of three of them";
    bool* out[3] = {&x, &y, &z};
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_boolean() && !j[i].is_number_integer()) return "expected true, false or a list of three of them";
        *out[i] = j[i].is_boolean() ? j[i].get<bool>() : j[i].get<int>() != 0;
    }
    return {};
}
}  // namespace

RT_REGISTER(Rigidbody) {
    c.Field("mass", &Rigidbody::mass);
    c.Field("drag", &Rigidbody::drag);
    c.Field("angularDrag", &Rigidbody::angularDrag);
    c.Field("useGravity", &Rigidbody::useGravity);
    c.Field("isKinematic", &Rigidbody::isKinematic);
    c.FieldFn("freezePosition", [](Rigidbody& r, const Json& j, LinkContext&) {
        auto& k = r.constraints;
        return ReadAxes(j, k.freezePositionX, k.freezePositionY, k.freezePositionZ);
    });
    c.FieldFn("freezeRotation", [](Rigidbody& r, const Json& j, LinkContext&) {
        auto& k = r.constraints;
        return ReadAxes(j, k.freezeRotationX, k.freezeRotationY, k.freezeRotationZ);
    });
    // Unity's bit mask: 2, 4, 8 freeze position x, y, z; 16, 32, 64 freeze rotation x, y, z.
    c.FieldFn("constraints", [](Rigidbody& r, const Json& j, LinkContext&) -> std::string {
        if (!j.is_number_integer()) return "expected an integer (2/4/8 position x/y/z, 16/32/64 rotation x/y/z)";
        // A value of 80 = 16 + 64 freezes rotation about x and z and leaves y free. All six flags
        // are written, so earlier values are replaced.
        int m = j.get<int>();
        auto& k = r.constraints;
        k.freezePositionX = m & 2;
        k.freezePositionY = m & 4;
        k.freezePositionZ = m & 8;
        k.freezeRotationX = m & 16;
        k.freezeRotationY = m & 32;
        k.freezeRotationZ = m & 64;
        return {};
    });
    c.FieldFn("centerOfMass", [](Rigidbody& r, const Json& j, LinkContext&) {
        auto err = ReadFloats(j, &r.centerOfMass.x, 3);
        // Keeps RebuildBody from replacing the value with a computed one.
        if (err.empty()) r.centerOfMassSet = true;
        return err;
    });
}

// The velocity of the centre of mass; without a record, before attaching or after detaching, it is
// zero.
Vec3 Rigidbody::velocity() const { return record ? V(record->body->getLinearVelocity()) : Vec3{}; }

void Rigidbody::SetVelocity(Vec3 v) {
    if (!record) return;
    // The linear factor is 0 on frozen axes, so no speed gets in there.
    record->body->setLinearVelocity(Bt(v) * record->body->getLinearFactor());
    if (!isKinematic) record->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return record ? V(record->body->getAngularVelocity()) : Vec3{}; }

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!record) return;
    record->body->setAngularVelocity(Bt(w) * record->body->getAngularFactor());
    if (!isKinematic) record->body->activate(true);
}

// Has no effect on a kinematic body. For mass 2, steps of 0.02 s and f = 10 along x, Force adds
// 0.1 to the speed in the next step, Acceleration 0.2, Impulse 5 and VelocityChange 10.
void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (!record || isKinematic) return;
    // A mass or constraint that the script has just written must reach Bullet before the force is
    // applied.
    if (auto* impl = ImplOf(*this)) impl->Prepare(record);
    if (!record || record->kinematicApplied) return;
    btRigidBody* b = record->body.get();
    // The same floor as in ApplyBodyParams, so that the mass cancels out for Acceleration.
    float m = std::max(mass, kMinMass);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(Bt(f)); break;
        case ForceMode::Acceleration: b->applyCentralForce(Bt(f) * m); break;
        case ForceMode::Impulse: b->applyCentralImpulse(Bt(f)); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + Bt(f) * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    if (!record || isKinematic) return;
    if (auto* impl = ImplOf(*this)) impl->Prepare(record);
    if (!record || record->kinematicApplied) return;
    btRigidBody* b = record->body.get();
    float dt = engine().time().fixedDeltaTime;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(Bt(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(Bt(t)); break;
        case ForceMode::Acceleration:
            // Added to the velocity directly for the length of one step, which avoids multiplying
            // by the inertia just to have Bullet divide by it again.
            b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * dt * b->getAngularFactor());
            break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    // The gravity itself is changed when the parameters are next applied; waking the body makes
    // sure that it responds.
    if (record) record->body->activate(true);
}

void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
    // Applied at once and not at the next step, so that a force added right afterwards finds a
    // dynamic body.
    if (auto* impl = record ? ImplOf(*this) : nullptr) impl->Prepare(record);
}

void Rigidbody::SetConstraints(const RigidbodyConstraints& c) {
    constraints = c;
    if (auto* impl = record ? ImplOf(*this) : nullptr) impl->Prepare(record);
}

void Rigidbody::SetCenterOfMass(Vec3 c) {
    centerOfMass = c;
    centerOfMassSet = true;
    // The children's places in the compound are relative to the centre of mass, so it has to be
    // rebuilt.
    if (record) record->compoundDirty = true;
}

// The scene object moves at once and the Bullet body follows in the next Sync, which also clears
// smoothMove.
void Rigidbody::MovePosition(Vec3 p) {
    object()->SetPosition(p);
    if (record) record->smoothMove = true;
}

void Rigidbody::MoveRotation(Quat q) {
    object()->SetRotation(q);
    if (record) record->smoothMove = true;
}

void Rigidbody::Sleep() {
    if (!record || isKinematic) return;
    btRigidBody* b = record->body.get();
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet ignores this for a body whose deactivation is disabled, so one that is kept awake on
    // purpose stays awake.
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (record && !isKinematic) record->body->activate(true);
}

void Rigidbody::OnAttach() {
    record = nullptr;  // a copy carries the original's
    body = nullptr;
    if (auto* impl = ImplOf(*this)) impl->AddBody(this);
}

void Rigidbody::OnDetach() {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->RemoveBody(record);
    record = nullptr;
    body = nullptr;
}

void Rigidbody::OnActiveChanged(bool) {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

// ---------------------------------------------------------------- colliders

void Collider::OnAttach() {
    record = nullptr;  // a copy carries the original's
    shape = nullptr;
    if (auto* impl = ImplOf(*this)) impl->AddCollider(this);
}

void Collider::OnDetach() {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->RemoveCollider(record);
    record = nullptr;
    shape = nullptr;
}

void Collider::OnActiveChanged(bool) {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

void Collider::OnEnabledChanged() {
    // The flag may change before the collider sits on an object, and then there is nothing to
    // update.
    if (record && object())
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

// For a collider inside a body the compound is marked too, since its centre of mass and inertia
// depend on the shape.
void Collider::MarkShapeDirty() {
    if (record) {
        record->shapeDirty = true;
        if (record->owner) record->owner->compoundDirty = true;
    }
}

namespace {
// The fields that the three collider types have in common, so that scene files name them alike.
template <class T> void ColliderFields(ClassInfo<T>& c) {
    AddEnabledField(c);
    c.Field("isTrigger", &T::isTrigger);
    c.Field("center", &T::center);
}
}  // namespace

RT_REGISTER(BoxCollider) {
    ColliderFields(c);
    c.Field("size", &BoxCollider::size);
}
RT_REGISTER(SphereCollider) {
    ColliderFields(c);
    c.Field("radius", &SphereCollider::radius);
}
RT_REGISTER(CapsuleCollider) {
    ColliderFields(c);
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    // 0, 1 or 2 for the x, y or z axis; BuildShape clamps other values into that range.
    c.Field("direction", &CapsuleCollider::direction);
}

}  // namespace rt
