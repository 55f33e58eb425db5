// Rigid bodies: building the Bullet bodies, their parameters and axis constraints, moving them
// with the scene, and the Rigidbody and collider components.
#include "engine/physics/Physics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsDetail.h"

namespace rt {

using namespace physics_detail;

// ---------------------------------------------------------------- bodies

void Physics::Impl::ApplyGravity(BodyRec* b) {
    btRigidBody* body = b->body.get();
    // Without this flag Bullet would overwrite the body's own gravity with the world's when the
    // body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bool on = b->rb ? b->rb->useGravity : false;
    b->useGravity = on;
    // Kinematic bodies get zero gravity whatever useGravity says. b->useGravity still records the
    // wish, so ApplyBodyParams doesn't call this again for nothing.
    body->setGravity(on && !b->kinematicApplied ? Bt(physics.gravity()) : btVector3(0, 0, 0));
}

// Passes changed Rigidbody fields to Bullet by comparing them with the values kept in the record.
// Clearing paramsApplied forces the mass and the constraints through again, which RebuildBody uses
// after it has computed a new inertia.
void Physics::Impl::ApplyBodyParams(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body.get();
    float dt = rb.engine().time().fixedDeltaTime;
    bool kin = rb.isKinematic;
    bool massChanged = !b->paramsApplied || rb.mass != b->mass || kin != b->kinematicApplied;
    if (massChanged) {
        // True only for a real switch between kinematic and dynamic. On a forced pass it stays
        // false, and RebuildBody updates the membership itself.
        bool kinChanged = b->paramsApplied && kin != b->kinematicApplied;
        b->mass = rb.mass;
        b->kinematicApplied = kin;
        int flags =
            body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body has zero mass, loses its velocities and is never put to sleep, since it
        // is moved from outside and not by forces.
        if (kin) {
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            float m = std::max(rb.mass, kMinMass);
            // localInertia is for unit mass: 0.1 per axis with mass 5 gives 0.5. A change of mass
            // therefore needs no rebuild of the compound.
            body->setMassProps(m, b->localInertia * m);
            body->setCollisionFlags(flags);
            // A body kept awake by another component (a vehicle's chassis) stays so; one that
            // was kinematic may sleep again.
            if (kinChanged || body->getActivationState() != DISABLE_DEACTIVATION)
                body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        }
        // The world-space inertia is derived from the local one, so it has to be refreshed after
        // setMassProps.
        body->updateInertiaTensor();
        // Has to follow the lines above, as it depends on kinematicApplied and Bullet turns the
        // gravity into a force using the mass.
        ApplyGravity(b);
        if (kinChanged) UpdateBodyMembership(b);
    }
    if (rb.useGravity != b->useGravity) ApplyGravity(b);
    // The step length is compared too, because DampingFor depends on it: a new fixedDeltaTime
    // changes the damping even when the drag is the same.
    if (rb.drag != b->drag || rb.angularDrag != b->angularDrag || dt != b->dampingStep) {
        b->drag = rb.drag;
        b->angularDrag = rb.angularDrag;
        b->dampingStep = dt;
        body->setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    }
    const RigidbodyConstraints& c = rb.constraints;
    const RigidbodyConstraints& a = b->constraints;
    // Compares raw bytes, which works only while RigidbodyConstraints is flat data without
    // padding.
    if (!b->paramsApplied || std::memcmp(&c, &a, sizeof c) != 0) {
        b->constraints = c;
        // A frozen axis gets factor 0 and a free one 1: freezing only position y gives (1, 0, 1).
        btVector3 lin(c.freezePositionX ? 0 : 1, c.freezePositionY ? 0 : 1, c.freezePositionZ ? 0 : 1);
        btVector3 ang(c.freezeRotationX ? 0 : 1, c.freezeRotationY ? 0 : 1, c.freezeRotationZ ? 0 : 1);
        body->setLinearFactor(lin);
        body->setAngularFactor(ang);
        // The factors only filter later changes, so motion already present along a frozen axis is
        // removed here.
        body->setLinearVelocity(body->getLinearVelocity() * lin);
        body->setAngularVelocity(body->getAngularVelocity() * ang);
    }
    b->paramsApplied = true;
}

// Builds the compound shape, centre of mass and inertia anew from the child colliders. It takes
// two passes, since each child is placed relative to a centre of mass that is known only after all
// volumes are summed.
void Physics::Impl::RebuildBody(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    SceneObject* o = rb.object();
    btRigidBody* body = b->body.get();
    btCompoundShape* compound = b->compound.get();
    bool wasIn = b->inWorld;
    // The body leaves the world while its shape is replaced, because the broad phase and the
    // contacts refer to the old one. UpdateBodyMembership at the end decides whether it goes back
    // in.
    if (wasIn) {
        world->removeRigidBody(body);
        b->inWorld = false;
    }
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);

    Vec3 p = o->position();
    Quat q = o->rotation();
    Quat qi = q.Inverse();
    b->scale = o->lossyScale();
    // Each child's place in the body's frame (before the centre of mass shift), and its volume.
    Vec3 weighted;
    float volume = 0;
    for (ColliderRec* ch : b->children) {
        SceneObject* x = ch->collider->object();
        ReadColliderFields(ch);
        Vec3 s = x->lossyScale();
        // The scale is baked into the shape, so a new scale means a new shape.
        if (!(s == ch->scale) || !ch->shape) {
            ch->scale = s;
            ch->shapeDirty = true;
        }
        if (ch->shapeDirty) BuildShape(ch);
        ch->relHash = ChainHash(x, o);
        ch->hash = ChainHash(x);
        // Sums the centres in the body's frame, weighted by volume: volume 1 at x = 0 and volume 3
        // at x = 4 give 12 / 4 = 3.
        weighted += (qi * (x->TransformPoint(ch->center) - p)) * ch->volume;
        volume += ch->volume;
    }
    Vec3 com = rb.centerOfMass;
    // A centre that was set explicitly is kept. A computed one is written back to the component,
    // so that SyncBody sees a difference only when code writes another value.
    if (!rb.centerOfMassSet) {
        com = volume > 0 ? weighted / volume : Vec3{};
        rb.centerOfMass = com;
    }
    b->com = com;

    // The compound, and the inertia of unit mass spread over the children by volume.
    btVector3 inertia(0, 0, 0);
    int index = 0;
    for (ColliderRec* ch : b->children) {
        SceneObject* x = ch->collider->object();
        // Bullet puts a body's origin at its centre of mass, so every child is shifted by -com.
        Vec3 lp = qi * (x->TransformPoint(ch->center) - p) - com;
        Quat lq = (qi * x->rotation()).Normalized();
        btTransform t(Bt(lq), Bt(lp));
        compound->addChildShape(t, ch->shape.get());
        ch->childIndex = index++;
        float m = volume > 0 ? ch->volume / volume : 0;
        btVector3 own;
        ch->shape->calculateLocalInertia(m, own);
        const btMatrix3x3& r = t.getBasis();
        // Turns the child's own inertia into the body's axes, keeping only the diagonal: each
        // entry is the sum of r[i][j] squared times own[j]. A quarter turn about z thus swaps the
        // x and y values.
        for (int i = 0; i < 3; ++i) {
            btScalar v = 0;
            for (int j = 0; j < 3; ++j) v += r[i][j] * r[i][j] * own[j];
            inertia[i] += v;
        }
        // Parallel axis theorem: mass times squared distance from each axis. For lp = (0, 3, 4)
        // and m = 0.5 this adds (12.5, 8, 4.5).
        inertia += btVector3(lp.y * lp.y + lp.z * lp.z, lp.x * lp.x + lp.z * lp.z, lp.x * lp.x + lp.y * lp.y) * m;
    }
    // With no children or no volume the inertia would be zero, so that of a unit-mass sphere of
    // radius 0.5 is used: 0.4 * 0.25 = 0.1 per axis.
    if (b->children.empty() || !(inertia.length2() > 0)) inertia = btVector3(0.4f, 0.4f, 0.4f) * 0.25f;
    b->localInertia = inertia;
    // Bullet needs some shape even for a body without colliders, hence the record's empty one.
    body->setCollisionShape(b->children.empty() ? static_cast<btCollisionShape*>(&b->empty) : compound);
    b->compoundDirty = false;
    b->paramsApplied = false;  // mass properties again, with the new inertia
    ApplyBodyParams(b);
    // Always a teleport: a shifted centre of mass moves the Bullet origin although the object
    // stands still, and a kinematic body must not gain velocity from that.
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
        // Children that kept their place relative to the body are skipped, as are those whose
        // index doesn't fit the current compound.
        if (h == ch->relHash || ch->childIndex < 0 || ch->childIndex >= compound->getNumChildShapes()) continue;
        ch->relHash = h;
        Vec3 lp = qi * (x->TransformPoint(ch->center) - p) - b->com;
        Quat lq = (qi * x->rotation()).Normalized();
        // false puts off the bounding box, which is then recalculated once after the loop instead
        // of once per child.
        compound->updateChildTransform(ch->childIndex, btTransform(Bt(lq), Bt(lp)), false);
    }
    compound->recalculateLocalAabb();
    if (b->inWorld) world->updateSingleAabb(b->body.get());
}

// Moves the Bullet body to its object. The origin goes to the centre of mass, so com is turned by
// the rotation and added to the object's position.
void Physics::Impl::PlaceBody(BodyRec* b, bool teleport) {
    SceneObject* o = b->rb->object();
    Quat q = o->rotation();
    btTransform t(Bt(q), Bt(o->position() + q * b->com));
    btRigidBody* body = b->body.get();
    // A kinematic jump beyond this distance counts as a teleport; otherwise the whole jump would
    // become velocity and fling away what it touches.
    if (b->kinematicApplied && !teleport &&
        (t.getOrigin() - body->getWorldTransform().getOrigin()).length() > kKinematicTeleportDistance)
        teleport = true;
    body->setWorldTransform(t);
    // A kinematic body swept to its new place gets the velocity of the move in the next step.
    if (teleport || !b->kinematicApplied) body->setInterpolationWorldTransform(t);
    // Only dynamic bodies need waking; kinematic ones have deactivation disabled.
    if (!b->kinematicApplied) body->activate(true);
    // Refreshes the broad phase box at once instead of leaving the old one until the next step.
    if (b->inWorld) world->updateSingleAabb(body);
}

// Makes the body current before a force or setting acts on it. Pending structural or shape changes
// need a full Sync; otherwise applying the fields is enough. Null and dead records are ignored.
void Physics::Impl::Prepare(BodyRec* b) {
    if (!b || b->dead) return;
    if (structureDirty || b->compoundDirty || !b->paramsApplied)
        Sync();
    else
        ApplyBodyParams(b);
}

// Compares one body with its scene object and chooses the cheapest update: a rebuild for changed
// shapes, scales or centre of mass, otherwise only moved children, parameters and placement.
void Physics::Impl::SyncBody(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    SceneObject* o = rb.object();
    // RebuildBody leaves both values equal, so a difference means that code wrote the field
    // directly; from then on it counts as set explicitly. Before the first build b->com means
    // nothing, hence the check of paramsApplied.
    if (!(rb.centerOfMass == b->com) && b->paramsApplied) {
        rb.centerOfMassSet = true;
        b->compoundDirty = true;
    }
    uint64_t h = ChainHash(o);
    bool moved = !b->hashValid || h != b->hash;
    if (moved && !(o->lossyScale() == b->scale)) b->compoundDirty = true;
    bool childMoved = false;
    for (ColliderRec* ch : b->children) {
        if (ReadColliderFields(ch)) b->compoundDirty = true;
        // A child that moved relative to the body only needs a new transform in the compound,
        // unless its scale changed as well.
        if (ch->relHash != ChainHash(ch->collider->object(), o)) {
            childMoved = true;
            if (!(ch->collider->object()->lossyScale() == ch->scale)) b->compoundDirty = true;
        }
    }
    if (b->compoundDirty) {
        RebuildBody(b);
    } else {
        if (childMoved) MoveChildren(b);
        // Runs before PlaceBody, which depends on an up-to-date kinematicApplied.
        ApplyBodyParams(b);
        if (moved) PlaceBody(b, !b->smoothMove && !b->kinematicApplied);
        b->hash = h;
        b->hashValid = true;
    }
    // The request from MovePosition or MoveRotation holds for one sync only.
    b->smoothMove = false;
}

// ---------------------------------------------------------------- Rigidbody

namespace {
// Accepts one boolean for all three axes, or a list of three booleans or integers, where any
// non-zero integer freezes. An empty string means success, otherwise it is the error message.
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
        int m = j.get<int>();
        auto& k = r.constraints;
        // The mask sets all six flags, so it replaces what freezePosition or freezeRotation set
        // before it. For example, 10 = 2 + 8 freezes position x and z, and 112 = 16 + 32 + 64
        // freezes all rotation.
        k.freezePositionX = m & 2;
        k.freezePositionY = m & 4;
        k.freezePositionZ = m & 8;
        k.freezeRotationX = m & 16;
        k.freezeRotationY = m & 32;
        k.freezeRotationZ = m & 64;
        return {};
    });
    c.FieldFn("centerOfMass", [](Rigidbody& r, const Json& j, LinkContext&) {
        // Writes three floats starting at x, which relies on x, y and z lying next to each other
        // in Vec3.
        auto err = ReadFloats(j, &r.centerOfMass.x, 3);
        // Marks the centre as explicit, so RebuildBody doesn't replace it with the computed one.
        if (err.empty()) r.centerOfMassSet = true;
        return err;
    });
}

Vec3 Rigidbody::velocity() const { return record ? V(record->body->getLinearVelocity()) : Vec3{}; }

void Rigidbody::SetVelocity(Vec3 v) {
    if (!record) return;
    // The factor removes frozen axes: with position y frozen, (3, 5, 0) becomes (3, 0, 0). Bullet
    // doesn't wake a body for a new velocity, so that is done next.
    record->body->setLinearVelocity(Bt(v) * record->body->getLinearFactor());
    if (!isKinematic) record->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return record ? V(record->body->getAngularVelocity()) : Vec3{}; }

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!record) return;
    record->body->setAngularVelocity(Bt(w) * record->body->getAngularFactor());
    if (!isKinematic) record->body->activate(true);
}

// Does nothing without a record or for a kinematic body. Force and Acceleration act over the next
// step, while Impulse and VelocityChange alter the velocity at once.
void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (!record || isKinematic) return;
    if (auto* impl = ImplOf(*this)) impl->Prepare(record);
    // Checked again because Prepare may run a full Sync; kinematicApplied tells what Bullet has
    // actually been given.
    if (!record || record->kinematicApplied) return;
    btRigidBody* b = record->body.get();
    // The same lower limit as in ApplyBodyParams, so the factor matches the mass Bullet divides
    // by.
    float m = std::max(mass, kMinMass);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(Bt(f)); break;
        // Multiplying by the mass cancels Bullet's division: an acceleration of 3 at mass 4 is a
        // force of 12.
        case ForceMode::Acceleration: b->applyCentralForce(Bt(f) * m); break;
        case ForceMode::Impulse: b->applyCentralImpulse(Bt(f)); break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + Bt(f) * b->getLinearFactor());
            break;
    }
    b->activate(true);
}

// Works like AddForce, but there is no single mass to multiply by, so the two modes that ignore
// mass change the angular velocity directly.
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
            // One step's worth is added at once: 10 rad/s² with a step of 0.02 s adds 0.2 rad/s.
            b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * dt * b->getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

// Leaves the record alone so that the next ApplyBodyParams notices the difference and sets the
// gravity. Waking matters because a sleeping body would not start to fall.
void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (record) record->body->activate(true);
}

// Prepare applies the switch immediately, so a following AddForce or velocity call already meets
// the new state.
void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
    if (auto* impl = record ? ImplOf(*this) : nullptr) impl->Prepare(record);
}

void Rigidbody::SetConstraints(const RigidbodyConstraints& c) {
    constraints = c;
    if (auto* impl = record ? ImplOf(*this) : nullptr) impl->Prepare(record);
}

// The children's transforms and the inertia are relative to the centre of mass, so a new centre
// needs a rebuild at the next sync.
void Rigidbody::SetCenterOfMass(Vec3 c) {
    centerOfMass = c;
    centerOfMassSet = true;
    if (record) record->compoundDirty = true;
}

// Moves the object at once; the body follows at the next sync, where smoothMove tells SyncBody not
// to ask for a teleport.
void Rigidbody::MovePosition(Vec3 p) {
    object()->SetPosition(p);
    if (record) record->smoothMove = true;
}

void Rigidbody::MoveRotation(Quat q) {
    object()->SetRotation(q);
    if (record) record->smoothMove = true;
}

// Clears the velocities so that the body doesn't resume its old motion when woken.
// setActivationState, unlike forceActivationState, leaves a body with deactivation disabled awake.
void Rigidbody::Sleep() {
    if (!record || isKinematic) return;
    btRigidBody* b = record->body.get();
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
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
    // Only flags the change; the next Sync or Prepare deals with it.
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
    // Without a record or an object there is no role to reconsider yet.
    if (record && object())
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

// For code that changes a collider's geometry directly. The owner's compound is marked too, since
// it holds the old shape and its volume went into the mass distribution.
void Collider::MarkShapeDirty() {
    if (record) {
        record->shapeDirty = true;
        if (record->owner) record->owner->compoundDirty = true;
        if (auto* impl = ImplOf(*this)) impl->Follow(record);
    }
}

// Flags the structure and not the shape, because the geometry stays the same.
void Collider::SetTrigger(bool on) {
    isTrigger = on;
    if (record)
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

namespace {
// Registers the fields shared by the collider types below, so T needs isTrigger and center
// members.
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
    c.Field("direction", &CapsuleCollider::direction);
}

}  // namespace rt
