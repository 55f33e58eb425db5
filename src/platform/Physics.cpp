// Placeholder until the Bullet service lands: bodies and colliders register nowhere.
#include "platform/Physics.h"

namespace rt {

struct Physics::Impl {};
struct Physics2D::Impl {};

RT_SUBSYSTEM(Physics, 20);
RT_SUBSYSTEM(Physics2D, 21);

Physics::Physics(Engine& e) : Subsystem(e), impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;
void Physics::SetGravity(Vec3 g) { gravity_ = g; }
bool Physics::Raycast(Vec3, Vec3, RaycastHit&, float, bool) { return false; }
void Physics::PhysicsStep(float) {}
void Physics::DispatchTaps() {}
void Physics::SceneUnloading() {}

Physics2D::Physics2D(Engine& e) : Subsystem(e), impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;
void Physics2D::SetGravity(Vec2 g) { gravity_ = g; }
CircleCollider2D* Physics2D::OverlapPoint(Vec2) const { return nullptr; }
void Physics2D::PhysicsStep(float) {}
void Physics2D::SceneUnloading() {}

RT_REGISTER(Rigidbody) {
    c.Field("mass", &Rigidbody::mass);
    c.Field("useGravity", &Rigidbody::useGravity);
    c.Field("isKinematic", &Rigidbody::isKinematic);
}
Vec3 Rigidbody::velocity() const { return {}; }
void Rigidbody::SetVelocity(Vec3) {}
Vec3 Rigidbody::angularVelocity() const { return {}; }
void Rigidbody::SetAngularVelocity(Vec3) {}
void Rigidbody::AddForce(Vec3, ForceMode) {}
void Rigidbody::AddTorque(Vec3, ForceMode) {}
void Rigidbody::SetUseGravity(bool on) { useGravity = on; }
void Rigidbody::SetKinematic(bool on) { isKinematic = on; }
void Rigidbody::SetConstraints(const RigidbodyConstraints& c) { constraints = c; }
void Rigidbody::SetCenterOfMass(Vec3 c) { centerOfMass = c; }
void Rigidbody::MovePosition(Vec3 p) { object()->SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { object()->SetRotation(q); }
void Rigidbody::Sleep() {}
void Rigidbody::WakeUp() {}
void Rigidbody::OnAttach() {}
void Rigidbody::OnDetach() {}
void Rigidbody::OnActiveChanged(bool) {}

void Collider::OnAttach() {}
void Collider::OnDetach() {}
void Collider::OnActiveChanged(bool) {}
void Collider::OnEnabledChanged() {}
void Collider::MarkShapeDirty() {}
RT_REGISTER(BoxCollider) { c.Field("size", &BoxCollider::size); c.Field("isTrigger", &BoxCollider::isTrigger); c.Field("center", &BoxCollider::center); }
RT_REGISTER(SphereCollider) { c.Field("radius", &SphereCollider::radius); c.Field("isTrigger", &SphereCollider::isTrigger); c.Field("center", &SphereCollider::center); }
RT_REGISTER(CapsuleCollider) { c.Field("radius", &CapsuleCollider::radius); c.Field("height", &CapsuleCollider::height); c.Field("isTrigger", &CapsuleCollider::isTrigger); c.Field("center", &CapsuleCollider::center); }

RT_REGISTER(Rigidbody2D) { c.Field("gravityScale", &Rigidbody2D::gravityScale); }
Vec2 Rigidbody2D::velocity() const { return {}; }
void Rigidbody2D::SetVelocity(Vec2) {}
float Rigidbody2D::angularVelocity() const { return 0; }
void Rigidbody2D::SetAngularVelocity(float) {}
void Rigidbody2D::SetGravityScale(float g) { gravityScale = g; }
void Rigidbody2D::OnAttach() {}
void Rigidbody2D::OnDetach() {}
void Rigidbody2D::OnActiveChanged(bool) {}
RT_REGISTER(CircleCollider2D) { c.Field("radius", &CircleCollider2D::radius); c.Field("offset", &CircleCollider2D::offset); }
void CircleCollider2D::OnAttach() {}
void CircleCollider2D::OnDetach() {}
void CircleCollider2D::OnActiveChanged(bool) {}

}  // namespace rt
