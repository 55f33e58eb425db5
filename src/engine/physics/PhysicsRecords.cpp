// The records that tie each collider and body to its component, and the role each collider
// plays in the Bullet world (static, trigger, part of a body).
#include "engine/physics/Physics.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsDetail.h"

namespace rt {

using namespace physics_detail;

// ---------------------------------------------------------------- records

void Physics::Impl::AddBody(Rigidbody* rb) {
    // The record lives on the heap, so the pointers kept in the proxy, the Rigidbody and Bullet
    // hold while the vector grows. The body is not in the world yet: AssignRoles brings it in
    // through UpdateBodyMembership, which builds the compound first because compoundDirty starts
    // true.
    auto b = std::make_unique<BodyRec>();
    b->rb = rb;
    b->id = nextId++;
    b->proxy.body = b.get();
    // Bullet takes a mass of zero to mean a static body, so the mass is kept above it.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb->mass, kMinMass), nullptr, &b->empty, btVector3(1, 1, 1));
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = 0.05f;
    info.m_angularSleepingThreshold = 0.05f;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(&b->proxy);
    b->body->setUserIndex2(Proxy::kTag);
    // Keeps the world from giving the body its own gravity; ApplyGravity sets it for each body.
    b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->compound = std::make_unique<btCompoundShape>(false);
    rb->record = b.get();
    rb->body = b->body.get();
    bodies.push_back(std::move(b));
    structureDirty = true;
}

// Ends a body but only marks its record dead; PurgeDead frees it later. A second call does
// nothing.
void Physics::Impl::RemoveBody(BodyRec* b) {
    if (b->dead) return;
    // Covers solid children and carried triggers alike. Leave does not raise the epoch, so a
    // collider that then gets another role can keep a touching pair without exit and enter calls.
    for (auto& c : colliders)
        if (!c->dead && c->owner == b) Leave(c.get());
    if (b->inWorld) {
        world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    // The child shapes belong to the collider records, so the compound must not hold on to them.
    while (b->compound->getNumChildShapes() > 0)
        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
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
    // Ids only grow and are shared with bodies. The order of pairs and the choice between equally
    // distant ray hits depend on them.
    c->id = nextId++;
    c->proxy.collider = c.get();
    // Anything that is neither sphere nor capsule counts as a box, and ReadColliderFields then
    // casts it to BoxCollider unchecked, so a new collider class needs a branch of its own.
    if (dynamic_cast<SphereCollider*>(col))
        c->kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(col))
        c->kind = ShapeKind::Capsule;
    else
        c->kind = ShapeKind::Box;
    c->parentSig = ParentSig(col->object());
    if (!IsColliderClass(&col->Class())) colliderClasses.push_back(&col->Class());
    col->record = c.get();
    col->shape = nullptr;
    colliders.push_back(std::move(c));
    structureDirty = true;
}

// Once the record is dead, Live refuses its pairs, so scripts get no exit call for a removed
// collider.
void Physics::Impl::RemoveCollider(ColliderRec* c) {
    if (c->dead) return;
    if (c->role != Role::Out) {
        Leave(c);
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

// Waits while events are delivered, since DeliverEvents walks the pair lists by index and its
// pairs point at these records. anyDead then stays set.
void Physics::Impl::PurgeDead() {
    if (delivering) return;
    // The lists of plain pointers are cleared first: their tests read the dead flag through
    // records that the last two erasures free.
    std::erase_if(followed, [](const ColliderRec* c) { return c->dead; });
    auto deadPair = [](const Pair& p) { return p.a->dead || p.b->dead; };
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
    // A changed centre marks the shape dirty too, although BuildShape does not read it.
    if (changed) c->shapeDirty = true;
    // Returns the flag and not just this call's finding, so a rebuild still owed from earlier, or
    // the first one, is reported too.
    return c->shapeDirty;
}

// Builds the Bullet shape at its scaled size and keeps the same sizes for the ray tests. Mirrored
// scales and negative sizes count by their absolute value.
void Physics::Impl::BuildShape(ColliderRec* c) {
    Vec3 s = Abs(c->scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c->kind) {
        case ShapeKind::Box: {
            // Size (2,4,1) with scale (-1,1,3) gives half extents (1,2,1.5) and a volume of 24.
            Vec3 h = Scale(Abs(c->size), s) * 0.5f;
            h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
            c->halfExtents = h;
            c->volume = 8 * h.x * h.y * h.z;
            auto box = std::make_unique<btBoxShape>(Bt(h));
            float smallest = std::min({h.x, h.y, h.z});
            // Keeps the margin well below the thinnest half extent: 0.1 gives 0.02, while 0.5
            // would give 0.1 and is held at 0.04.
            box->setMargin(std::min(btScalar(0.04), btScalar(smallest * 0.2f)));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
            // scale (1,3,2) gives 1.5.
            float r = std::max(std::fabs(c->radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            c->scaledRadius = r;
            c->volume = 4.0f / 3.0f * kPi * r * r * r;
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(c->direction, 0, 2);
            float sa = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            // The length follows the scale along the axis, the radius the larger of the two across
            // it.
            float so = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(c->radius) * so, kMinExtent);
            float total = std::fabs(c->height) * sa;
            // The height includes both round ends. Height 2, radius 0.5, axis y and scale (1,3,2)
            // give r = 1, total = 6 and straight = 4. A height shorter than the two ends leaves a
            // plain sphere.
            float straight = std::max(total - 2 * r, 0.0f);
            c->axis = axis;
            c->scaledRadius = r;
            c->halfStraight = straight * 0.5f;
            c->volume = kPi * r * r * straight + 4.0f / 3.0f * kPi * r * r * r;
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else
                shape = std::make_unique<btCapsuleShape>(r, straight);
            break;
        }
    }
    // Frees the old shape, so no collision object or compound may go on using it. Enter is called
    // after Leave has taken the collider out, and AddOwnObject then sets the new shape.
    c->shape = std::move(shape);
    c->shapeDirty = false;
    if (c->collider) c->collider->shape = c->shape.get();
}

// ---------------------------------------------------------------- roles

void Physics::Impl::Leave(ColliderRec* c) {
    // A carried trigger has an owner too, but it is not in the compound; its own object is handled
    // below.
    if (c->role == Role::Child && c->owner) {
        BodyRec* b = c->owner;
        // The compound lets go of every child now (its shapes may change before the rebuild).
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
        for (ColliderRec* ch : b->children) ch->childIndex = -1;
        std::erase(b->children, c);
        // The remaining children stay listed and wait for the rebuild to put them back.
        b->compoundDirty = true;
    }
    if (c->inWorld) {
        // The object itself is kept, and AddOwnObject uses it again if the collider returns.
        world->removeCollisionObject(c->object.get());
        c->inWorld = false;
    }
    c->role = Role::Out;
    c->owner = nullptr;
    c->childIndex = -1;
}

void Physics::Impl::Enter(ColliderRec* c, Role role, BodyRec* owner) {
    c->role = role;
    c->owner = owner;
    // Stored even for Out, because AssignRoles compares it; otherwise a disabled collider whose
    // flag had changed would be taken out and entered again at each pass.
    c->isTrigger = c->collider->isTrigger;
    if (role == Role::Out) return;
    // A child gets no collision object, and its shape is not built here; the body is only marked
    // for a rebuild.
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
    // Group and mask are given when an object is added, so one already in the world has to leave
    // before it can get others.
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
    if (c->role == Role::Static) {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // As Bullet's own static bodies: resting bodies asleep on it cost nothing.
        o->forceActivationState(ISLAND_SLEEPING);
        group = kGroupStaticSolid;
        mask = kMaskStaticSolid;
    } else if (c->owner) {
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet skips a pair when both objects are inactive, so a trigger must stay active to go
        // on touching bodies that sleep inside it.
        o->forceActivationState(DISABLE_DEACTIVATION);
        group = kGroupRigidTrigger;
        mask = kMaskRigidTrigger;
    } else {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(DISABLE_DEACTIVATION);
        group = kGroupStaticTrigger;
        mask = kMaskStaticTrigger;
    }
    // inWorld is still false, so this only sets the transform, and the object joins the world with
    // its bound in the right place.
    PlaceOwnObject(c);
    c->collider->object()->WatchPlace();
    world->addCollisionObject(o, group, mask);
    world->SettleAfterRefresh(o);
    c->inWorld = true;
    c->hash = ChainHash(c->collider->object());
    c->hashValid = true;
}

// Moves a static or trigger object to where its scene object is now. The centre goes through the
// full transform, scale included, while the shape gets only the rotation because BuildShape
// already scaled it.
void Physics::Impl::PlaceOwnObject(ColliderRec* c) {
    SceneObject* x = c->collider->object();
    btTransform t(Bt(x->rotation()), Bt(x->TransformPoint(c->center)));
    btCollisionObject* o = c->object.get();
    btVector3 lo0, hi0;
    bool wake = c->inWorld && c->role == Role::Static;
    // The old bound has to be read before the transform changes.
    if (wake) o->getCollisionShape()->getAabb(o->getWorldTransform(), lo0, hi0);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    if (!c->inWorld) return;
    world->Refresh(o);
    if (!wake) return;
    // Bodies asleep where it was or where it is now wake up and notice the move.
    btVector3 lo1, hi1;
    o->getCollisionShape()->getAabb(t, lo1, hi1);
    // One box spans both places: a move from x 0..1 to x 5..6 searches -0.05..6.05 with the
    // padding, so sleeping bodies in between wake as well.
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!other->isStaticOrKinematicObject()) other->activate(true);
            return true;
        }
    } waker;
    broadphase->aabbTest(lo0 - pad, hi0 + pad, waker);
}

// Works out the role each live collider should have and moves only those whose role, owner or
// trigger flag differs.
void Physics::Impl::AssignRoles() {
    for (auto& up : colliders) {
        ColliderRec* c = up.get();
        if (c->dead) continue;
        Collider* col = c->collider;
        SceneObject* x = col->object();
        Role want = Role::Out;
        BodyRec* owner = nullptr;
        if (col->enabled() && x->activeInHierarchy() && !x->destroyed()) {
            // The search starts at the collider's own object, and the nearest Rigidbody with a
            // live record wins.
            for (SceneObject* o = x; o; o = o->parent()) {
                auto* rb = o->GetComponent<Rigidbody>();
                if (rb && rb->record && !rb->record->dead) {
                    owner = rb->record;
                    break;
                }
            }
            if (col->isTrigger)
                want = Role::Trigger;
            else
                want = owner ? Role::Child : Role::Static;
        }
        if (want == c->role && owner == c->owner && col->isTrigger == c->isTrigger) continue;
        bool wasIn = c->role != Role::Out;
        Leave(c);
        // Marks a real departure. If the collider is back and touching before the next delivery,
        // the old pair has epoch 2 and the new one 3, say: Live drops the old pair's exit, and the
        // new pair sends a fresh enter.
        if (want == Role::Out && wasIn) ++c->epoch;
        Enter(c, want, want == Role::Out ? nullptr : owner);
    }
    // Runs after the colliders are settled, because a body's group and mask depend on whether it
    // has children.
    for (auto& b : bodies)
        if (!b->dead) UpdateBodyMembership(b.get());
}

void Physics::Impl::UpdateBodyMembership(BodyRec* b) {
    bool want = !b->dead && b->rb && b->rb->object()->activeInHierarchy() && !b->rb->object()->destroyed();
    // Without solid children both stay zero, so the body is in the world and moves but meets
    // nothing.
    int group = 0, mask = 0;
    if (!b->children.empty()) {
        group = b->kinematicApplied ? kGroupKinematicSolid : kGroupDynamicSolid;
        mask = b->kinematicApplied ? kMaskKinematicSolid : kMaskDynamicSolid;
    }
    // A switch between kinematic and dynamic, or the first or last child, changes the group, and
    // Bullet takes that only when the body is added anew.
    if (b->inWorld && (!want || group != b->group || mask != b->mask)) {
        world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    if (want && !b->inWorld) {
        if (b->compoundDirty) {
            RebuildBody(b);  // joins the world when built
            return;
        }
        b->group = group;
        b->mask = mask;
        world->addRigidBody(b->body.get(), group, mask);
        b->inWorld = true;
        ApplyGravity(b);       // adding may reset it
        b->hashValid = false;  // follow the object again
    }
}

}  // namespace rt
