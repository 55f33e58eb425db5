// 3D physics on Bullet, and the taps on colliders. See PhysicsWorld.h for how the scene maps
// onto the Bullet world. The service itself: the world, the step and the taps.
#include "engine/physics/Physics.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/physics/PhysicsDetail.h"

namespace rt {

using namespace physics_detail;

RT_SUBSYSTEM(Physics, 20);

// ---------------------------------------------------------------- the world

World::World(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), broadphase_(broadphase) {
    // The islands are ours: the base made its own as it makes it (aligned memory), and lets it go so.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

namespace {
// The broadphase's stage lists, as it keeps them: a proxy joins at the head.
void LinkToCurrentStage(btDbvtBroadphase& bp, btDbvtProxy* proxy) {
    proxy->stage = bp.m_stageCurrent;
    proxy->links[0] = nullptr;
    proxy->links[1] = bp.m_stageRoots[proxy->stage];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy;
    bp.m_stageRoots[proxy->stage] = proxy;
}
void Unlink(btDbvtBroadphase& bp, btDbvtProxy* proxy) {
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        bp.m_stageRoots[proxy->stage] = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    proxy->links[0] = proxy->links[1] = nullptr;
}
btDbvtProxy* ProxyIn(btCollisionObject* o) { return static_cast<btDbvtProxy*>(o->getBroadphaseHandle()); }
}  // namespace

void World::SettleAfterRefresh(btCollisionObject* o) {
    if (o->getUserIndex3() != kSettled) o->setUserIndex3(kSettleAfterRefresh);
}

void World::Refresh(btCollisionObject* o) {
    if (o->getUserIndex3() != kSettled) {
        updateSingleAabb(o);
        return;
    }
    // Back on a stage list for the refresh (the broadphase moves it to the current stage), then off.
    LinkToCurrentStage(*broadphase_, ProxyIn(o));
    updateSingleAabb(o);
    Settle(o);
}

void World::Settle(btCollisionObject* o) {
    btDbvtProxy* proxy = ProxyIn(o);
    if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) {  // in the fixed tree: left as it is
        o->setUserIndex3(kRefreshed);
        return;
    }
    Unlink(*broadphase_, proxy);
    o->setUserIndex3(kSettled);
    // The marks the step's walks over every object give a static one (see Islands).
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    o->setHitFraction(1);
}

void World::Unsettle(btCollisionObject* o) {
    if (o->getUserIndex3() != kSettled) return;
    LinkToCurrentStage(*broadphase_, ProxyIn(o));
    o->setUserIndex3(kRefreshed);
    steppedStale_ = true;
}

const std::vector<btCollisionObject*>& World::Stepped() {
    if (steppedStale_) {
        stepped_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            if (m_collisionObjects[i]->getUserIndex3() != kSettled) stepped_.push_back(m_collisionObjects[i]);
        steppedStale_ = false;
    }
    return stepped_;
}

void World::updateAabbs() {
    // As Bullet's own, over the objects that are not settled, in the world's order.
    bool settle = false;
    for (btCollisionObject* o : Stepped()) {
        if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        settle = settle || o->getUserIndex3() == kSettleAfterRefresh;
    }
    if (!settle) return;
    for (btCollisionObject* o : stepped_)
        if (o->getUserIndex3() == kSettleAfterRefresh) Settle(o);
    steppedStale_ = true;
}

void World::saveKinematicState(btScalar timeStep) {
    // As Bullet's own: a settled object is no rigid body.
    for (btCollisionObject* o : Stepped()) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void World::addCollisionObject(btCollisionObject* o, int group, int mask) {
    o->setUserIndex3(kRefreshed);
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    steppedStale_ = true;
}

void World::removeCollisionObject(btCollisionObject* o) {
    Unsettle(o);  // the broadphase takes it off its stage list
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    o->setUserIndex3(kRefreshed);
    steppedStale_ = true;
}

void World::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    steppedStale_ = true;
}

// As Bullet's own passes, over the objects that are not settled: the same objects of an island
// get the same numbers in the same order, and each island element keeps its object's place in
// the world's list.
void Islands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (btCollisionObject* o : world_.Stepped()) {
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void Islands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (btCollisionObject* o : world_.Stepped()) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(getUnionFind().find(index));
            getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

// ---------------------------------------------------------------- the service

Physics::Impl::Impl(Physics& owner) : physics(owner) {
    // Pools of contact manifolds and pair algorithms sized for a level (Bullet's defaults of
    // 4,096 each are written through at start-up); past them Bullet takes memory from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    worldOwner = std::make_unique<World>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world = worldOwner.get();
    world->setGravity(Bt(owner.gravity()));
    pairs.reserve(64);
    current.reserve(64);
    followed.reserve(64);
    found.reserve(64);
}

Physics::Impl::~Impl() {
    // Components that outlive the service (none in a normal shutdown) forget it.
    for (auto& b : bodies) {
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
    if (p && p->body && !p->body->dead && p->body->rb) return p->body->rb->object();
    return nullptr;
}

Rigidbody* Physics::Impl::RigidbodyOf(const btCollisionObject* o) const {
    Proxy* p = ProxyOf(o);
    if (!p) return nullptr;
    if (p->body) return p->body->dead ? nullptr : p->body->rb;
    if (p->collider && p->collider->owner && !p->collider->owner->dead) return p->collider->owner->rb;
    return nullptr;
}

btRigidBody* Physics::Impl::BodyOf(Rigidbody* rb) {
    if (!rb || !rb->record) return nullptr;
    Prepare(rb->record);
    return rb->record->body.get();
}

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

// ---------------------------------------------------------------- the step

void Physics::Impl::Sync() {
    if (anyDead && !delivering) PurgeDead();
    Engine& e = physics.engine();
    // After a change of parents every collider is looked at; otherwise only the ones that may
    // have changed.
    bool everyOne = e.hierarchyVersion() != hierarchySeen;
    if (everyOne) {
        hierarchySeen = e.hierarchyVersion();
        while (e.TakeMoved()) {}
        for (ColliderRec* c : followed) c->queued = false;
        followed.clear();
        for (auto& c : colliders) {
            if (c->dead) continue;
            if (c->collider->isTrigger != c->isTrigger) structureDirty = true;
            uint64_t sig = ParentSig(c->collider->object());
            if (sig != c->parentSig) {
                c->parentSig = sig;
                structureDirty = true;
            }
        }
    } else {
        while (SceneObject* o = e.TakeMoved())
            if (o->placeWatchedBelow()) FollowBelow(o);
        // In the colliders' order, as every one would be looked at.
        std::sort(followed.begin(), followed.end(),
                  [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
        for (ColliderRec* c : followed)
            if (!c->dead && c->collider->isTrigger != c->isTrigger) structureDirty = true;
    }
    if (structureDirty) {
        structureDirty = false;
        AssignRoles();
    }
    for (auto& b : bodies)
        if (!b->dead && b->inWorld) SyncBody(b.get());
    if (everyOne) {
        for (auto& c : colliders)
            if (!c->dead) FollowOwnObject(c.get());
        return;
    }
    for (ColliderRec* c : followed) {
        c->queued = false;
        if (!c->dead) FollowOwnObject(c);
    }
    followed.clear();
}

void Physics::Impl::Follow(ColliderRec* c) {
    if (c->queued || c->dead) return;
    c->queued = true;
    followed.push_back(c);
}

// The colliders on `o` and below it whose objects are watched.
void Physics::Impl::FollowBelow(SceneObject* o) {
    if (o->placeWatched())
        for (const auto& comp : o->components()) {
            if (!IsColliderClass(&comp->Class())) continue;
            if (ColliderRec* c = static_cast<Collider*>(comp.get())->record) Follow(c);
        }
    for (SceneObject* child : o->children())
        if (child->placeWatchedBelow()) FollowBelow(child);
}

// A static or trigger collider's own object follows its collider's object and fields.
void Physics::Impl::FollowOwnObject(ColliderRec* c) {
    if (c->role != Role::Static && c->role != Role::Trigger) return;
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
        AddOwnObject(c);
    } else if (moved) {
        PlaceOwnObject(c);
        c->hash = h;
        c->hashValid = true;
    }
}

void Physics::Impl::Step(float dt) {
    Sync();
    for (auto& b : bodies)
        if (!b->dead && b->inWorld) b->velocityBeforeStep = V(b->body->getLinearVelocity());
    world->stepSimulation(dt, 0, dt);
    aabbsStale = true;
    WriteBack();
    CollectPairs();
    DeliverEvents();
}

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
        o->SetPosition(V(t.getOrigin()) - q * b->com);
        o->SetRotation(q);
    }
    for (const auto& it : order) it.second->hash = ChainHash(it.second->rb->object());
}

// ---------------------------------------------------------------- Physics

Physics::Physics(Engine& e) : Subsystem(e), impl_(std::make_unique<Impl>(*this)) {}
Physics::~Physics() = default;

void Physics::SetGravity(Vec3 g) {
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

void Physics::DispatchTaps() {
    Input* in = engine().Get<Input>();
    if (!in) return;
    // The presses of this frame: the primary pointer's, and every touch that began but the one
    // the pointer mirrors.
    Vec2 presses[16];
    int count = 0;
    bool pointerPressed = in->pointerDown();
    if (pointerPressed) presses[count++] = in->pointerDownPosition();
    for (const Touch& t : in->touches()) {
        if (t.phase != TouchPhase::Began || count >= 16) continue;
        if (t.mirrorsPointer) continue;
        presses[count++] = t.position;
    }
    if (count == 0) return;
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    UiSystem* ui = engine().Get<UiSystem>();
    Physics2D* p2 = engine().Get<Physics2D>();
    for (int i = 0; i < count; ++i) {
        if (ui && ui->pressTaken() && (count == 1 || ui->HitTest(presses[i]))) continue;
        Ray ray = cam->ScreenPointToRay(presses[i]);
        float reach = std::max(cam->farClip - cam->nearClip, 0.0f);
        RaycastHit hit;
        bool hit3 = impl_->Raycast(ray.origin, ray.direction, hit, reach, true);
        float d2 = 0;
        CircleCollider2D* c2 = p2 ? p2->PickAlongRay(ray.origin, ray.direction, reach, &d2) : nullptr;
        SceneObject* target = nullptr;
        if (hit3 && (!c2 || hit.distance <= d2))
            target = hit.object;
        else if (c2)
            target = c2->object();
        CallScripts(target, [](Script& s) { s.OnTap(); });
    }
}

}  // namespace rt
