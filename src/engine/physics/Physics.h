#pragma once
// 3D physics on Bullet: rigid bodies, box, sphere and capsule colliders, trigger volumes,
// contacts and ray casts. Trigger enter/leave and contact begin/end reach the scripts of both
// objects once per pair, during the physics step. Moving an object by code moves its body.
//
// - A collider belongs to the nearest Rigidbody on its object or above it (its shape joins that
//   body); without one it is static. Kinematic bodies and static colliders follow their objects;
//   a dynamic body moved by code is put at its object's new place (its velocity kept) and
//   writes its place back to the object after each step.
// - Events follow Unity's rules: a trigger pair needs a Rigidbody on one side, a contact pair a
//   non-kinematic one; colliders of one body never pair. Events go to the active, enabled
//   scripts of each collider's object and, when a Rigidbody on another object carries the
//   collider, to that object's scripts too. A pair whose collider is destroyed, switched off or
//   whose object goes inactive ends silently (no exit call); coming back inside starts a new pair.
// - Collision: other/collider are the other side; normal points toward the receiving object;
//   relativeVelocity is the other's velocity minus the receiver's, from before the step.
// - Drag is Unity's (v /= 1 + drag dt per step). The centre of mass is in the body's space (object
//   position and rotation, no scale); unless given, it is the colliders' volume-weighted centre.
// - Ray casts are exact for the three shapes, and do not see a collider the ray starts inside.
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
struct Body2DRec;
struct Circle2DRec;
}  // namespace physics_detail

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Per-axis locks of a body.
struct RigidbodyConstraints {
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
};

class Rigidbody : public Component {
    RT_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // held still, moved only by code
    RigidbodyConstraints constraints;
    Vec3 centerOfMass;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    void SetUseGravity(bool on);
    void SetKinematic(bool on);
    void SetConstraints(const RigidbodyConstraints& c);
    void SetCenterOfMass(Vec3 c);
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);
    void Sleep();
    void WakeUp();

    // Engine side.
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    void* body = nullptr;                       // the Bullet body, owned by the physics service
    physics_detail::BodyRec* record = nullptr;  // the service's record (PhysicsWorld.h)
    // Set when the centre of mass was given (scene field, SetCenterOfMass); otherwise the
    // service puts it at the volume-weighted centre of the solid colliders and writes it here.
    bool centerOfMassSet = false;
};

// A collider's fields are read when it joins the world (set them freely before its first
// step); after that, change them through the setters (or call MarkShapeDirty after writing
// them), since a static collider that does not move is not looked at again.
class Collider : public Behaviour {
public:
    bool isTrigger = false;
    Vec3 center;
    void SetTrigger(bool on);
    void SetCenter(Vec3 c) {
        center = c;
        MarkShapeDirty();
    }
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    void OnEnabledChanged() override;
    // Shape changed at run time: the service rebuilds it before the next step.
    void MarkShapeDirty();
    void* shape = nullptr;                          // owned by the physics service
    physics_detail::ColliderRec* record = nullptr;  // the service's record (PhysicsWorld.h)
};

class BoxCollider : public Collider {
    RT_COMPONENT(BoxCollider)
public:
    Vec3 size = Vec3::One();
    void SetSize(Vec3 s) {
        size = s;
        MarkShapeDirty();
    }
};

class SphereCollider : public Collider {
    RT_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    void SetRadius(float r) {
        radius = r;
        MarkShapeDirty();
    }
};

class CapsuleCollider : public Collider {
    RT_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z
    void SetRadius(float r) {
        radius = r;
        MarkShapeDirty();
    }
    void SetHeight(float h) {
        height = h;
        MarkShapeDirty();
    }
    void SetDirection(int d) {
        direction = d;
        MarkShapeDirty();
    }
};

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics : public Subsystem {
public:
    explicit Physics(Engine& e);
    ~Physics() override;
    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g);
    // The nearest collider (triggers included when asked) along the ray within maxDistance.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f, bool hitTriggers = false);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance);
    }

    void PhysicsStep(float dt) override;
    // Taps: the primary pointer's press, when the UI did not take it, is cast from the main
    // camera; the nearest 3D or 2D collider hit gets the tap.
    void DispatchTaps() override;
    void SceneUnloading() override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    static constexpr Vec3 kDefaultGravity{0, -9.81f, 0};
    Vec3 gravity_ = kDefaultGravity;
    std::unique_ptr<Impl> impl_;
};

// 2D physics on Box2D (the picture game): bodies with velocity, spin and gravity, and circular
// colliders; taps reach them too. The 2D world is the x-y plane.
class Rigidbody2D : public Component {
    RT_COMPONENT(Rigidbody2D)
public:
    float gravityScale = 1.0f;
    float mass = 1.0f;
    bool isKinematic = false;
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degPerSecond);
    void SetGravityScale(float g);
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    void* body = nullptr;  // the b2Body, owned by the 2D service
    physics_detail::Body2DRec* record = nullptr;
};

class CircleCollider2D : public Behaviour {
    RT_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;
    Vec2 offset;
    bool isTrigger = false;
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    void* fixture = nullptr;  // the b2Fixture, owned by the 2D service
    physics_detail::Circle2DRec* record = nullptr;

protected:
    void OnEnabledChanged() override;
};

class Physics2D : public Subsystem {
public:
    explicit Physics2D(Engine& e);
    ~Physics2D() override;
    Vec2 gravity() const { return gravity_; }
    void SetGravity(Vec2 g);
    // The topmost circle collider under a world point (x, y), or nullptr.
    // Topmost means nearest the camera: the smallest world z of the collider's object; among
    // equal z, the one created last.
    CircleCollider2D* OverlapPoint(Vec2 world) const;
    // The circle collider a ray meets first where it crosses the plane z = z of each collider's
    // object (taps use it; an orthographic camera's ray gives OverlapPoint of its x, y), within
    // maxDistance along the ray; `distance` gets the distance along the ray.
    CircleCollider2D* PickAlongRay(Vec3 origin, Vec3 direction, float maxDistance, float* distance = nullptr);
    void PhysicsStep(float dt) override;
    void SceneUnloading() override;
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Vec2 gravity_{0, -9.81f};
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
