#pragma once
// The inside of the 3D physics service: the Bullet world and the records that tie each body
// and collider to its component. For components that need Bullet itself (vehicle physics):
//
//   auto& w = engine().Get<rt::Physics>()->impl();
//   btDiscreteDynamicsWorld* world = w.world;           // a physics_detail::World
//   btRigidBody* chassis = w.BodyOf(rigidbody);          // built and up to date
//   rt::Collider* c = w.ColliderOf(rayResult.m_collisionObject, rayResult.m_localShapeInfo
//                                  ? rayResult.m_localShapeInfo->m_triangleIndex : -1);
//
// How the service builds the world:
// - A Rigidbody is one btRigidBody whose shape is a btCompoundShape holding every solid
//   (non-trigger) collider on its object and on the objects below it (down to the next
//   Rigidbody). The body's origin is its centre of mass: object position + rotation x
//   centerOfMass (body space, no scale). A body without solid colliders has a btEmptyShape and
//   meets nothing.
// - A collider without a Rigidbody above it is a static btCollisionObject of its own; a trigger
//   collider always has a collision object of its own (CF_NO_CONTACT_RESPONSE) that follows its
//   object, whether or not a Rigidbody carries it.
// - Every collision object the service owns carries a Proxy in its user pointer and
//   Proxy::kTag in its user index 2; anything else in the world (objects added by other
//   components) is foreign and is left alone by events, ray casts and taps.
// - Collision groups: the service's objects use the bits in kGroup*; their masks include the
//   standard Bullet groups (btBroadphaseProxy::DefaultFilter ...), so foreign objects added with
//   the standard groups meet them as usual.
// - The service's own collision objects (static and trigger colliders) move only when the
//   service places them (physics_detail::World): the step does not refresh their bounds.
// - The world steps once per engine physics step (stepSimulation(dt, 0)). Before each step
//   (and before each ray cast) Sync() brings Bullet up to date with the scene: objects moved by
//   code, fields changed, colliders switched on and off. Components that change Bullet objects
//   directly must not remove or re-shape the service's objects.
// - A collider with an object of its own is looked at only when something may have changed it:
//   its object or one above it moved (the objects it sits on are watched: SceneObject::
//   WatchPlace), its fields were set through its setters (MarkShapeDirty), or some object changed
//   parents (then every collider is looked at). A never-moved static collider costs no step
//   anything.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/BulletIncludes.h"
#include "engine/physics/Physics.h"

namespace rt {
namespace physics_detail {

struct BodyRec;
struct ColliderRec;

// The user pointer of every collision object the service owns.
struct Proxy {
    static constexpr int kTag = 0x52545048;  // user index 2 of the service's collision objects
    BodyRec* body = nullptr;                 // a Rigidbody's body
    ColliderRec* collider = nullptr;         // a collider's own object (static or trigger)
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };
enum class Role : uint8_t { Out, Static, Trigger, Child };

constexpr int kGroupStaticSolid = 1 << 6;
constexpr int kGroupStaticTrigger = 1 << 7;
constexpr int kGroupKinematicSolid = 1 << 8;
constexpr int kGroupRigidTrigger = 1 << 9;  // a trigger carried by a Rigidbody
constexpr int kGroupDynamicSolid = 1 << 10;
constexpr int kGroupsForeign = 0x3f;  // Bullet's standard groups

struct ColliderRec {
    Collider* collider = nullptr;
    ShapeKind kind = ShapeKind::Box;
    uint32_t id = 0;
    unsigned epoch = 0;  // counts the times the collider left the world
    bool dead = false;
    Role role = Role::Out;
    BodyRec* owner = nullptr;  // the Rigidbody carrying it (Child, or a carried Trigger)
    int childIndex = -1;       // in the owner's compound (Child)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object (Static, Trigger)
    bool inWorld = false;
    Proxy proxy;
    // The fields the shape was built from, and the object's scale.
    Vec3 size;
    float radius = 0, height = 0;
    int direction = 1;
    Vec3 center;
    bool isTrigger = false;
    Vec3 scale{1, 1, 1};
    bool shapeDirty = true;
    // The shape as built (scaled): box half extents; sphere or capsule radius; capsule axis and
    // half length of its straight part.
    Vec3 halfExtents;
    float scaledRadius = 0, halfStraight = 0;
    int axis = 1;
    float volume = 0;
    // Change tracking.
    uint64_t hash = 0;       // object's transform chain when last synced
    uint64_t relHash = 0;    // transform chain up to the owner's object (Child)
    uint64_t parentSig = 0;  // the object's ancestors
    bool hashValid = false;
    bool queued = false;  // in Impl::followed
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint32_t id = 0;
    bool dead = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRec*> children;  // solid colliders, in compound order
    bool inWorld = false;
    int group = 0, mask = 0;
    Proxy proxy;
    bool compoundDirty = true;
    // The values applied to Bullet.
    float mass = -1, drag = -1, angularDrag = -1, dampingStep = -1;
    bool useGravity = true, isKinematic = false, kinematicApplied = false, paramsApplied = false;
    RigidbodyConstraints constraints;
    Vec3 com;
    Vec3 scale{1, 1, 1};
    btVector3 localInertia{1, 1, 1};
    uint64_t hash = 0;
    bool hashValid = false;
    bool smoothMove = false;  // MovePosition/MoveRotation since the last step
    Vec3 velocityBeforeStep;
};

// A touching pair of colliders (a has the smaller id).
struct Pair {
    uint64_t key = 0;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    unsigned epochA = 0, epochB = 0;
    bool trigger = false;
    Vec3 point, normal;     // normal points toward a
    Vec3 relativeVelocity;  // velocity of a minus velocity of b, before the step
};

// The Bullet world the service steps. Bullet refreshes the bounds of every object at every
// step, which keeps every proxy in its broadphase's tree of moving proxies for good (a proxy
// goes to the tree of fixed ones only after two steps without a refresh). The service's own
// collision objects move only when the service places them, so once the step has refreshed
// one after it joined the world (its first refresh widens the bound it joined with) it is
// settled: no step refreshes it again, and it is taken off the broadphase's stage lists, so
// it stays in the tree of moving proxies as before. A refresh of a bound that has not changed
// touches nothing but those lists, so the trees, the pairs and the order in which they are
// found and dispatched stay what they were with every bound refreshed.
class World;

// The world's islands, worked out over the objects a step walks (World::Stepped). A settled
// object is static, so it belongs to no island: Bullet's own passes give it the same marks at
// every step, and it keeps those it was settled with.
class Islands : public btSimulationIslandManager {
public:
    explicit Islands(World& world) : world_(world) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    World& world_;
};

class World : public btDiscreteDynamicsWorld {
public:
    World(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
          btCollisionConfiguration* config);
    // `o` (in the world, moved only by Refresh) is settled after the step's next refresh.
    void SettleAfterRefresh(btCollisionObject* o);
    // Brings the bound of `o` up to date now, settled or not.
    void Refresh(btCollisionObject* o);

    // The objects that are not settled, in the world's order: the ones the step refreshes and
    // the only ones its walks over every object need (the settled ones are static colliders of
    // the service, which those walks leave as they are).
    const std::vector<btCollisionObject*>& Stepped();

    void updateAabbs() override;
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void removeRigidBody(btRigidBody* body) override;

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    enum : int { kRefreshed = 0, kSettleAfterRefresh = 1, kSettled = 2 };  // user index 3
    void Settle(btCollisionObject* o);
    void Unsettle(btCollisionObject* o);
    btDbvtBroadphase* broadphase_;
    Islands islands_{*this};
    std::vector<btCollisionObject*> stepped_;
    bool steppedStale_ = true;
};

}  // namespace physics_detail

struct Physics::Impl {
    // The busiest level's replay meets at most 19 pairs at once.
    static constexpr int kManifoldPool = 128, kAlgorithmPool = 128;
    explicit Impl(Physics& owner);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Physics& physics;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<physics_detail::World> worldOwner;
    physics_detail::World* world = nullptr;

    // --- lookups for other components ---
    // The service's record behind a collision object, or nullptr for foreign objects.
    static physics_detail::Proxy* ProxyOf(const btCollisionObject* o) {
        if (!o || o->getUserIndex2() != physics_detail::Proxy::kTag) return nullptr;
        return static_cast<physics_detail::Proxy*>(o->getUserPointer());
    }
    // The collider behind a collision object; childIndex picks the collider of a Rigidbody's
    // compound (the m_index0/1 of a contact point, the m_triangleIndex of a ray hit's local
    // shape info); -1 gives the first.
    Collider* ColliderOf(const btCollisionObject* o, int childIndex = -1) const;
    // The scene object of that collider (for a Rigidbody without colliders, its own object).
    SceneObject* ObjectOf(const btCollisionObject* o, int childIndex = -1) const;
    Rigidbody* RigidbodyOf(const btCollisionObject* o) const;
    // The Bullet body of a Rigidbody, brought up to date (nullptr while it is not attached).
    btRigidBody* BodyOf(Rigidbody* rb);

    // --- the service ---
    void Sync();
    void Step(float dt);
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers);
    void SetGravity(Vec3 g);
    void SceneUnloading();

    void AddBody(Rigidbody* rb);
    void RemoveBody(physics_detail::BodyRec* b);
    void AddCollider(Collider* c);
    void RemoveCollider(physics_detail::ColliderRec* c);
    // Brings one body's mass, damping, flags and shape up to date (for API calls between steps).
    void Prepare(physics_detail::BodyRec* b);

    bool structureDirty = true;
    bool anyDead = false;
    bool delivering = false;       // trigger and contact events are being sent
    bool deliveryAborted = false;  // the scene ended while they were
    bool aabbsStale = true;
    uint32_t nextId = 1;
    std::vector<std::unique_ptr<physics_detail::BodyRec>> bodies;
    std::vector<std::unique_ptr<physics_detail::ColliderRec>> colliders;
    std::vector<physics_detail::Pair> pairs, current;  // last step's touching pairs; this step's
    struct PointRef {
        uint64_t key;         // the pair's
        int manifold, point;  // the contact point's place in the dispatcher
    };
    std::vector<PointRef> found;  // this step's contact points of allowed pairs
    std::vector<std::pair<int, physics_detail::BodyRec*>> writeOrder;
    // Colliders with objects of their own to look at in the next sync (the ones below moved
    // objects, the ones whose fields were set), and the component classes of colliders.
    std::vector<physics_detail::ColliderRec*> followed;
    std::vector<const ClassInfoBase*> colliderClasses;
    bool IsColliderClass(const ClassInfoBase* k) const {
        return std::find(colliderClasses.begin(), colliderClasses.end(), k) != colliderClasses.end();
    }
    unsigned hierarchySeen = 0;  // the engine's hierarchyVersion at the last sync
    void Follow(physics_detail::ColliderRec* c);

private:
    void FollowBelow(SceneObject* o);
    void FollowOwnObject(physics_detail::ColliderRec* c);
    void AssignRoles();
    void Leave(physics_detail::ColliderRec* c);
    void Enter(physics_detail::ColliderRec* c, physics_detail::Role role, physics_detail::BodyRec* owner);
    bool ReadColliderFields(physics_detail::ColliderRec* c);
    void BuildShape(physics_detail::ColliderRec* c);
    void PlaceOwnObject(physics_detail::ColliderRec* c);
    void AddOwnObject(physics_detail::ColliderRec* c);
    void RebuildBody(physics_detail::BodyRec* b);
    void MoveChildren(physics_detail::BodyRec* b);
    void ApplyBodyParams(physics_detail::BodyRec* b);
    void ApplyGravity(physics_detail::BodyRec* b);
    void PlaceBody(physics_detail::BodyRec* b, bool teleport);
    void UpdateBodyMembership(physics_detail::BodyRec* b);
    void SyncBody(physics_detail::BodyRec* b);
    void WriteBack();
    void CollectPairs();
    void DeliverEvents();
    void PurgeDead();
};

}  // namespace rt
