// 2D physics on Box2D: the x-y plane of the scene. A Rigidbody2D is a b2Body; each circle
// collider is a fixture on the body of the nearest Rigidbody2D at or above its object, or on a
// static body of its own. Positions and the rotation about z follow the objects both ways, as
// in 3D: objects moved by code move their bodies before the step, moving bodies move their
// objects after it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics/ChainSignature.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

namespace rt {

namespace physics_detail {

struct Circle2DRec;

// Links one Rigidbody2D to its Box2D body. gravityScale, mass and isKinematic hold the values last
// handed to Box2D, so ApplyBody and Sync find a changed component field by comparing. The
// component, the b2Body's user data and the circles keep raw pointers to the record, so it lives
// behind a unique_ptr and keeps its address when the vector grows.
struct Body2DRec {
    Rigidbody2D* rb = nullptr;
    uint32_t id = 0;
    bool dead = false;
    b2Body* body = nullptr;
    std::vector<Circle2DRec*> circles;
    bool enabled = false;
    bool applied = false;
    // Set by whatever changes the fixtures or the body type; ApplyMass clears it as the last stage
    // of Sync.
    bool massDirty = true;
    float gravityScale = 1, mass = 1;
    bool isKinematic = false;
    // ChainHash of the object when the body last matched it. A different value in Sync means that
    // code moved the object since.
    uint64_t hash = 0;
    bool hashValid = false;
};

// Tracks one circle collider in the world. While in is true, exactly one of owner and ownBody is
// set; after Leave both are null and there is no fixture.
struct Circle2DRec {
    CircleCollider2D* c = nullptr;
    uint32_t id = 0;
    bool dead = false;
    bool in = false;             // takes part in the world
    Body2DRec* owner = nullptr;  // the body carrying the fixture, or nullptr for its own body
    b2Body* ownBody = nullptr;   // static body of a collider without a Rigidbody2D
    b2Fixture* fixture = nullptr;
    // What the fixture was built from.
    float radius = 0;
    Vec2 offset;
    bool isTrigger = false;
    Vec3 scale{1, 1, 1};
    bool dirty = true;
    // hash covers the object's whole chain, relHash only its place relative to the owner's object,
    // and parentSig its parents. relHash decides when a carried fixture is rebuilt, hash when a
    // separate static body is moved, and parentSig when roles are assigned again.
    uint64_t hash = 0, relHash = 0, parentSig = 0;
    bool hashValid = false;
};

}  // namespace physics_detail

using namespace physics_detail;

RT_SUBSYSTEM(Physics2D, 21);

namespace {

// Keeps the circle's radius above zero when the collider's radius or the object's scale is 0.
constexpr float kMinRadius = 1e-4f;

// The turn of an object about z, in radians (counter-clockwise, x toward y).
float AngleZ(Quat q) {
    // Turns the x axis by q and reads its direction in the plane: a quarter turn about z gives (0,
    // 1), so atan2(1, 0) = pi/2. The result stays within -pi to pi, so full turns are lost, which
    // Step has to allow for.
    Vec3 r = q * Vec3::Right();
    return std::atan2(r.y, r.x);
}

}  // namespace

struct Physics2D::Impl {
    // Reads gravity() while Physics2D is still being constructed, so the stored gravity has to be
    // initialised before impl_.
    explicit Impl(Physics2D& p) : owner(p), world(b2Vec2(p.gravity().x, p.gravity().y)) {}
    ~Impl();

    Physics2D& owner;
    b2World world;
    std::vector<std::unique_ptr<Body2DRec>> bodies;
    std::vector<std::unique_ptr<Circle2DRec>> circles;
    // Asks the next Sync to run AssignRoles. Callbacks only raise this flag, so many changes
    // between two syncs cost one pass.
    bool structureDirty = true;
    // Removed records are only marked dead and stay in the vectors until the next Sync, so a
    // removal never shifts the vectors itself.
    bool anyDead = false;
    uint32_t nextId = 1;

    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Body2DRec* b);
    void AddCircle(CircleCollider2D* c);
    void RemoveCircle(Circle2DRec* c);
    void Sync();
    void Step(float dt);
    CircleCollider2D* Overlap(Vec2 p);
    CircleCollider2D* Pick(Vec3 origin, Vec3 dir, float maxDistance, float* distance);

private:
    void Leave(Circle2DRec* c);
    void Enter(Circle2DRec* c, Body2DRec* owner);
    void BuildFixture(Circle2DRec* c);
    bool ReadFields(Circle2DRec* c);
    void ApplyBody(Body2DRec* b);
    void ApplyMass(Body2DRec* b);
    void PlaceBody(b2Body* body, SceneObject* o);
    void AssignRoles();
    void PurgeDead();
};

namespace {
// Returns null when the engine has no Physics2D; the component callbacks check for that and then
// do nothing.
Physics2D::Impl* ImplOf(Component& c) {
    auto* p = c.engine().Get<Physics2D>();
    return p ? &p->impl() : nullptr;
}
}  // namespace

// Components can outlive the subsystem. Clearing their pointers makes their later calls and
// OnDetach take the path without a record instead of reaching freed memory.
Physics2D::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->rb) {
            b->rb->record = nullptr;
            b->rb->body = nullptr;
        }
    for (auto& c : circles)
        if (c->c) {
            c->c->record = nullptr;
            c->c->fixture = nullptr;
        }
    // The world frees its bodies and fixtures itself.
}

// Creates the body at the object's present place, but leaves it to AssignRoles to switch it on.
void Physics2D::Impl::AddBody(Rigidbody2D* rb) {
    auto b = std::make_unique<Body2DRec>();
    b->rb = rb;
    b->id = nextId++;
    b2BodyDef def;
    def.type = rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
    SceneObject* o = rb->object();
    Vec3 p = o->position();
    def.position.Set(p.x, p.y);
    def.angle = AngleZ(o->rotation());
    // Matches the record's enabled = false. AssignRoles compares against that flag, so the body
    // joins the simulation only once its object is found active.
    def.enabled = false;
    def.gravityScale = rb->gravityScale;
    def.userData.pointer = reinterpret_cast<uintptr_t>(b.get());
    b->body = world.CreateBody(&def);
    rb->record = b.get();
    rb->body = b->body;
    bodies.push_back(std::move(b));
    // Circles at or below this object may now belong to this body instead of one further up or a
    // static body of their own.
    structureDirty = true;
}

// Detaches the circles before destroying the body, because DestroyBody also frees its fixtures and
// would leave the circle records with dangling pointers. The circles end up outside the world;
// structureDirty makes the next Sync attach them to the next Rigidbody2D above or to static
// bodies.
void Physics2D::Impl::RemoveBody(Body2DRec* b) {
    if (b->dead) return;
    for (auto& c : circles)
        if (!c->dead && c->owner == b) Leave(c.get());
    world.DestroyBody(b->body);
    b->body = nullptr;
    if (b->rb) {
        b->rb->record = nullptr;
        b->rb->body = nullptr;
    }
    b->rb = nullptr;
    b->dead = true;
    anyDead = true;
    structureDirty = true;
}

// Only registers the collider; its fixture appears when AssignRoles calls Enter. parentSig is
// taken here so that the first Sync doesn't take the new circle for a reparented one.
void Physics2D::Impl::AddCircle(CircleCollider2D* col) {
    auto c = std::make_unique<Circle2DRec>();
    c->c = col;
    c->id = nextId++;
    c->parentSig = ParentSig(col->object());
    col->record = c.get();
    col->fixture = nullptr;
    circles.push_back(std::move(c));
    structureDirty = true;
}

// Needs no structureDirty, since no other record's role depends on a circle. Leave has already
// marked the carrying body's mass for recalculation.
void Physics2D::Impl::RemoveCircle(Circle2DRec* c) {
    if (c->dead) return;
    Leave(c);
    if (c->c) {
        c->c->record = nullptr;
        c->c->fixture = nullptr;
    }
    c->c = nullptr;
    c->dead = true;
    anyDead = true;
}

// No live record points to an erased one: RemoveBody made its circles leave, and RemoveCircle took
// the circle off its owner's list.
void Physics2D::Impl::PurgeDead() {
    std::erase_if(circles, [](const std::unique_ptr<Circle2DRec>& c) { return c->dead; });
    std::erase_if(bodies, [](const std::unique_ptr<Body2DRec>& b) { return b->dead; });
    anyDead = false;
}

// Undoes Enter, and does nothing harmful for a circle that is not in the world, since each part is
// checked. The fixture goes before ownBody, because destroying that body would free the fixture as
// well.
void Physics2D::Impl::Leave(Circle2DRec* c) {
    if (c->fixture) {
        b2Body* body = c->fixture->GetBody();
        body->DestroyFixture(c->fixture);
        c->fixture = nullptr;
        if (c->c) c->c->fixture = nullptr;
    }
    if (c->owner) {
        std::erase(c->owner->circles, c);
        c->owner->massDirty = true;
    }
    if (c->ownBody) {
        world.DestroyBody(c->ownBody);
        c->ownBody = nullptr;
    }
    c->owner = nullptr;
    c->in = false;
}

// Expects a circle that has left. With a body it joins that body's list; with nullptr it gets a
// static body placed at its own object.
void Physics2D::Impl::Enter(Circle2DRec* c, Body2DRec* body) {
    c->in = true;
    c->owner = body;
    if (body) {
        body->circles.push_back(c);
        body->massDirty = true;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.userData.pointer = 0;
        c->ownBody = world.CreateBody(&def);
        PlaceBody(c->ownBody, c->c->object());
    }
    // BuildFixture works from the record's copies of radius, offset and isTrigger, so they have to
    // be read first.
    ReadFields(c);
    BuildFixture(c);
}

// Copies changed fields into the record. The result is the dirty flag itself, so it is also true
// when Sync marked the circle earlier because of its scale.
bool Physics2D::Impl::ReadFields(Circle2DRec* c) {
    CircleCollider2D* col = c->c;
    if (col->radius != c->radius || !(col->offset == c->offset) || col->isTrigger != c->isTrigger) {
        c->radius = col->radius;
        c->offset = col->offset;
        c->isTrigger = col->isTrigger;
        c->dirty = true;
    }
    return c->dirty;
}

// Replaces the fixture as a whole, using the record's fields and the object's current scale, then
// stores the scale and hashes it was built from so that Sync can tell when it is out of date.
void Physics2D::Impl::BuildFixture(Circle2DRec* c) {
    if (c->fixture) {
        c->fixture->GetBody()->DestroyFixture(c->fixture);
        c->fixture = nullptr;
    }
    SceneObject* x = c->c->object();
    Vec3 s = x->lossyScale();
    c->scale = s;
    b2CircleShape shape;
    // A circle can't become an ellipse, so the larger of the two scales counts: radius 0.5 with
    // scale (2, -3) gives 0.5 * 3 = 1.5.
    shape.m_radius = std::max(std::fabs(c->radius) * std::max(std::fabs(s.x), std::fabs(s.y)), kMinRadius);
    b2Body* body;
    if (c->owner) {
        // The centre in the carrying body's frame.
        SceneObject* o = c->owner->rb->object();
        body = c->owner->body;
        // w is the centre's offset from the body in world axes; turning it by minus the body's
        // angle gives body axes. With the body turned by 90 degrees and the centre at (0, 1), a is
        // -90 degrees and the result is (1, 0).
        Vec3 w = x->TransformPoint(Vec3{c->offset.x, c->offset.y, 0}) - o->position();
        float a = -AngleZ(o->rotation());
        shape.m_p.Set(w.x * std::cos(a) - w.y * std::sin(a), w.x * std::sin(a) + w.y * std::cos(a));
        c->relHash = ChainHash(x, o);
    } else {
        body = c->ownBody;
        // The static body carries the position and the angle but no scale, so the offset is scaled
        // here, sign included: offset (1, 0) with scale (-2, 1) gives (-2, 0).
        shape.m_p.Set(c->offset.x * s.x, c->offset.y * s.y);
    }
    b2FixtureDef fd;
    fd.shape = &shape;
    // Density 1 only sets the shares of several circles by area; ApplyMass then scales the total
    // to the component's mass.
    fd.density = 1;
    fd.friction = 0.4f;
    fd.isSensor = c->isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // Box2D clones the shape, so the local one may go out of scope.
    c->fixture = body->CreateFixture(&fd);
    c->c->fixture = c->fixture;
    c->dirty = false;
    if (c->owner) c->owner->massDirty = true;
    c->hash = ChainHash(x);
    c->hashValid = true;
}

// SetTransform leaves the velocity alone. A sleeping body is woken so that it reacts to its new
// surroundings; static bodies don't need that.
void Physics2D::Impl::PlaceBody(b2Body* body, SceneObject* o) {
    Vec3 p = o->position();
    body->SetTransform(b2Vec2(p.x, p.y), AngleZ(o->rotation()));
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

void Physics2D::Impl::ApplyMass(Body2DRec* b) {
    b->massDirty = false;
    b->mass = b->rb->mass;
    // Only dynamic bodies have a mass. The flag and the stored mass are already updated, so Sync
    // doesn't come back each time.
    if (b->body->GetType() != b2_dynamicBody) return;
    b->body->ResetMassData();
    b2MassData md;
    b->body->GetMassData(&md);
    float m = std::max(b->rb->mass, 1e-4f);
    // Without any fixture mass there is nothing to scale, so the inertia is that of a disc of
    // radius 0.5: I = m / 8, or 0.25 for mass 2.
    if (md.mass > 0)
        md.I *= m / md.mass;
    else
        md.I = 0.5f * m * 0.25f;
    md.mass = m;
    b->body->SetMassData(&md);
    b->mass = b->rb->mass;
}

// Hands over only what differs from the record, and everything the first time, when applied is
// still false.
void Physics2D::Impl::ApplyBody(Body2DRec* b) {
    Rigidbody2D& rb = *b->rb;
    if (!b->applied || rb.isKinematic != b->isKinematic) {
        b->isKinematic = rb.isKinematic;
        // SetType makes Box2D recompute the mass from the densities, so the component's mass has
        // to be applied again.
        b->body->SetType(rb.isKinematic ? b2_kinematicBody : b2_dynamicBody);
        b->massDirty = true;
    }
    if (!b->applied || rb.gravityScale != b->gravityScale) {
        b->gravityScale = rb.gravityScale;
        b->body->SetGravityScale(rb.gravityScale);
    }
    // Only marked here, because the fixtures may still be rebuilt later in the same Sync.
    if (rb.mass != b->mass) b->massDirty = true;
    b->applied = true;
}

// Decides which circles take part and which body carries each one, then which bodies are enabled.
// The walk begins at the circle's own object, so a Rigidbody2D there wins over one on a parent.
void Physics2D::Impl::AssignRoles() {
    for (auto& up : circles) {
        Circle2DRec* c = up.get();
        if (c->dead) continue;
        SceneObject* x = c->c->object();
        bool want = c->c->enabled() && x->activeInHierarchy() && !x->destroyed();
        Body2DRec* body = nullptr;
        if (want)
            for (SceneObject* o = x; o; o = o->parent()) {
                auto* rb = o->GetComponent<Rigidbody2D>();
                if (rb && rb->record && !rb->record->dead) {
                    body = rb->record;
                    break;
                }
            }
        // An unchanged circle keeps its fixture, and with it its contacts.
        if (want == c->in && body == c->owner) continue;
        Leave(c);
        if (want) Enter(c, body);
    }
    for (auto& b : bodies) {
        if (b->dead) continue;
        bool want = b->rb->object()->activeInHierarchy() && !b->rb->object()->destroyed();
        if (want != b->enabled) {
            b->enabled = want;
            b->body->SetEnabled(want);
            // Sync skips disabled bodies, so the object may have moved in the meantime; this
            // forces a PlaceBody.
            b->hashValid = false;
        }
    }
}

// Brings the world up to date with the scene, before a step and before each query. The order
// matters: roles first, then bodies, then the circles built relative to those bodies, and the mass
// last, once the fixtures are final.
void Physics2D::Impl::Sync() {
    if (anyDead) PurgeDead();
    for (auto& c : circles) {
        if (c->dead) continue;
        // Reparenting is found by polling, since it can change which Rigidbody2D is nearest.
        uint64_t sig = ParentSig(c->c->object());
        if (sig != c->parentSig) {
            c->parentSig = sig;
            structureDirty = true;
        }
    }
    if (structureDirty) {
        structureDirty = false;
        AssignRoles();
    }
    for (auto& b : bodies) {
        if (b->dead || !b->enabled) continue;
        ApplyBody(b.get());
        SceneObject* o = b->rb->object();
        uint64_t h = ChainHash(o);
        // Placing the body only after a real change keeps Sync from waking resting bodies at every
        // step.
        if (!b->hashValid || h != b->hash) {
            PlaceBody(b->body, o);
            b->hash = h;
            b->hashValid = true;
            // The carried circles' sizes follow the object's scale.
            for (Circle2DRec* c : b->circles)
                if (!(c->c->object()->lossyScale() == c->scale)) c->dirty = true;
        }
    }
    for (auto& up : circles) {
        Circle2DRec* c = up.get();
        if (c->dead || !c->in) continue;
        SceneObject* x = c->c->object();
        bool rebuild = ReadFields(c);
        if (c->owner) {
            // Fires when the circle moved relative to its body. When the body's object moves as a
            // whole, the fixture is kept.
            if (c->relHash != ChainHash(x, c->owner->rb->object())) rebuild = true;
        } else {
            uint64_t h = ChainHash(x);
            if (!c->hashValid || h != c->hash) {
                // Moving the static body is enough for a new position or angle; the fixture is
                // rebuilt only if the scale changed too.
                PlaceBody(c->ownBody, x);
                c->hash = h;
                c->hashValid = true;
                if (!(x->lossyScale() == c->scale)) rebuild = true;
            }
        }
        if (rebuild) BuildFixture(c);
    }
    for (auto& b : bodies)
        if (!b->dead && (b->massDirty || b->rb->mass != b->mass)) ApplyMass(b.get());
}

// Syncs, steps with 8 velocity and 3 position iterations, then writes the awake bodies' places
// back to their objects.
void Physics2D::Impl::Step(float dt) {
    Sync();
    // A world without bodies has nothing to step (Box2D would still time its empty passes). The
    // step time it keeps for the next step scales only impulses carried over, none without bodies.
    if (world.GetBodyCount() > 0) world.Step(dt, 8, 3);
    for (auto& b : bodies) {
        if (b->dead || !b->enabled || !b->body->IsAwake() || b->body->GetType() == b2_staticBody) continue;
        SceneObject* o = b->rb->object();
        b2Vec2 p = b->body->GetPosition();
        Vec3 now = o->position();
        // Writes x and y only when they differ and keeps the object's own z.
        if (p.x != now.x || p.y != now.y) o->SetPosition({p.x, p.y, now.z});
        Quat q = o->rotation();
        float delta = (b->body->GetAngle() - AngleZ(q)) * kRadToDeg;
        // Box2D's angle counts full turns while AngleZ doesn't: a body at 365 degrees and an
        // object at 1 differ by 364, which becomes 4. The turn is applied in front of q, so any
        // tilt about x or y survives.
        delta = std::remainder(delta, 360.0f);
        if (std::fabs(delta) > 1e-5f) o->SetRotation(Quat::AngleAxis(delta, Vec3::Forward()) * q);
    }
    // The hashes are taken in a second loop, after all objects are written, so that the next Sync
    // doesn't take the step's own moves for moves made by code.
    for (auto& b : bodies)
        if (!b->dead && b->enabled) b->hash = ChainHash(b->rb->object());
}

namespace {
// Prefers the collider nearer the camera (smaller z), then the one created later.
bool Better(const Circle2DRec* c, float z, const Circle2DRec* best, float bestZ) {
    if (!best) return true;
    if (z != bestZ) return z < bestZ;
    return c->id > best->id;
}
}  // namespace

// Finds the fixtures near the point through the broad phase, tests each exactly and keeps the best
// by Better. Triggers count as well. Returns nullptr when nothing is hit.
CircleCollider2D* Physics2D::Impl::Overlap(Vec2 p) {
    Sync();
    struct Query : b2QueryCallback {
        b2Vec2 point;
        const Circle2DRec* best = nullptr;
        float bestZ = 0;
        bool ReportFixture(b2Fixture* f) override {
            // Box2D keeps user data as an integer.
            auto* c =
                reinterpret_cast<const Circle2DRec*>(f->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
            if (!c || c->dead || !c->c || !f->TestPoint(point)) return true;
            float z = c->c->object()->position().z;
            if (Better(c, z, best, bestZ)) {
                best = c;
                bestZ = z;
            }
            // Returning true continues the query; the best circle is known only after all
            // candidates were seen.
            return true;
        }
    } q;
    q.point.Set(p.x, p.y);
    b2AABB box;
    box.lowerBound.Set(p.x - 1e-3f, p.y - 1e-3f);
    box.upperBound.Set(p.x + 1e-3f, p.y + 1e-3f);
    world.QueryAABB(&q, box);
    return q.best ? q.best->c : nullptr;
}

// Treats each circle as a flat disc at its object's z and tests where the ray crosses that plane.
// The nearest hit wins, and at equal distance the collider created later.
CircleCollider2D* Physics2D::Impl::Pick(Vec3 origin, Vec3 dir, float maxDistance, float* distance) {
    Sync();
    // With unit length, t is a distance in world units that can be compared with maxDistance.
    Vec3 d = dir.Normalized();
    // A ray parallel to the discs' planes never crosses them. *distance is left untouched here,
    // whereas a plain miss below sets it to 0.
    if (std::fabs(d.z) < 1e-6f) return nullptr;
    const Circle2DRec* best = nullptr;
    float bestT = 0;
    for (auto& up : circles) {
        const Circle2DRec* c = up.get();
        if (c->dead || !c->in || !c->fixture) continue;
        float z = c->c->object()->position().z;
        // From z = -10 with d.z = 0.5, a circle at z = 0 is reached at t = 10 / 0.5 = 20. A
        // negative t lies behind the origin.
        float t = (z - origin.z) / d.z;
        if (t < 0 || t > maxDistance) continue;
        Vec3 p = origin + d * t;
        if (!c->fixture->TestPoint(b2Vec2(p.x, p.y))) continue;
        if (!best || t < bestT || (t == bestT && c->id > best->id)) {
            best = c;
            bestT = t;
        }
    }
    if (distance) *distance = bestT;
    return best ? best->c : nullptr;
}

// ---------------------------------------------------------------- Physics2D

Physics2D::Physics2D(Engine& e) : Subsystem(e), impl_(std::make_unique<Impl>(*this)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Physics2D::~Physics2D() = default;

void Physics2D::SetGravity(Vec2 g) {
    gravity_ = g;
    impl_->world.SetGravity(b2Vec2(g.x, g.y));
}

// Const only for the caller: Overlap runs Sync, which may move bodies and rebuild fixtures.
CircleCollider2D* Physics2D::OverlapPoint(Vec2 p) const { return impl_->Overlap(p); }

CircleCollider2D* Physics2D::PickAlongRay(Vec3 origin, Vec3 direction, float maxDistance, float* distance) {
    return impl_->Pick(origin, direction, maxDistance, distance);
}

void Physics2D::PhysicsStep(float dt) { impl_->Step(dt); }

void Physics2D::SceneUnloading() {}

// ---------------------------------------------------------------- components

RT_REGISTER(Rigidbody2D) {
    // Plain fields: a value written directly reaches Box2D at the next Sync, through the
    // comparison with the record.
    c.Field("gravityScale", &Rigidbody2D::gravityScale);
    c.Field("mass", &Rigidbody2D::mass);
    c.Field("isKinematic", &Rigidbody2D::isKinematic);
}

Vec2 Rigidbody2D::velocity() const {
    if (!record) return {};
    b2Vec2 v = record->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!record) return;
    record->body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

// Box2D works in radians, the component in degrees.
float Rigidbody2D::angularVelocity() const { return record ? record->body->GetAngularVelocity() * kRadToDeg : 0.0f; }

void Rigidbody2D::SetAngularVelocity(float degPerSecond) {
    if (record) record->body->SetAngularVelocity(degPerSecond * kDegToRad);
}

// Updates the record too, so ApplyBody sees no difference later. The body is woken because a
// sleeping one would not react to the new gravity.
void Rigidbody2D::SetGravityScale(float g) {
    gravityScale = g;
    if (record) {
        record->gravityScale = g;
        record->body->SetGravityScale(g);
        record->body->SetAwake(true);
    }
}

void Rigidbody2D::OnAttach() {
    record = nullptr;  // a copy carries the original's
    body = nullptr;
    if (auto* impl = ImplOf(*this)) impl->AddBody(this);
}

void Rigidbody2D::OnDetach() {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->RemoveBody(record);
    // RemoveBody clears these as well; this covers the case where the subsystem is not available.
    record = nullptr;
    body = nullptr;
}

void Rigidbody2D::OnActiveChanged(bool) {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

RT_REGISTER(CircleCollider2D) {
    AddEnabledField(c);
    c.Field("radius", &CircleCollider2D::radius);
    c.Field("offset", &CircleCollider2D::offset);
    c.Field("isTrigger", &CircleCollider2D::isTrigger);
}

void CircleCollider2D::OnAttach() {
    record = nullptr;
    fixture = nullptr;
    if (auto* impl = ImplOf(*this)) impl->AddCircle(this);
}

void CircleCollider2D::OnDetach() {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->RemoveCircle(record);
    record = nullptr;
    fixture = nullptr;
}

void CircleCollider2D::OnActiveChanged(bool) {
    if (record)
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

void CircleCollider2D::OnEnabledChanged() {
    // Without a record there is nothing to update; AddCircle raises the flag itself.
    if (record && object())
        if (auto* impl = ImplOf(*this)) impl->structureDirty = true;
}

}  // namespace rt
