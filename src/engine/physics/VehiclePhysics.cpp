/*
 * Drives Bullet ray-cast vehicles from pedal and steering inputs, and copies the resulting speed
 * and wheel poses back to the engine. In a physics step the manager first has active vehicles
 * build their Bullet side if needed, turn the stored inputs into wheel forces and run Bullet's
 * vehicle update, all ahead of the world step. A second subsystem then runs after the world has
 * stepped and has them read the results. The speed measured there feeds the drive and brake limits
 * of the following step, so the two halves must stay on either side of the world step.
 */
#include "engine/physics/VehiclePhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/FollowCamera.h"
#include "engine/physics/PhysicsWorld.h"

namespace rt {

// ---------------------------------------------------------------------------------------------
// The pedal mapping.

PedalCommand StandardPedalMapping(float forward, float reverse, float forwardSpeed) {
    // Rolling forward, both pedals pass straight through without the pressed threshold: 0.4 and
    // 0.2 at speed 5 give throttle 0.4 with brake 0.2.
    if (forwardSpeed > kPedalMovingSpeed) return {forward, reverse};
    // Tested before the forward pedal, so reverse wins when both are pressed at a standstill or
    // while rolling backwards.
    if (reverse > kPedalPressed) return {-reverse, 0};
    if (forward > kPedalPressed) {
        // At speed -3 a forward pedal of 0.6 gives brake 0.6. Once the speed has risen to -0.1 the
        // same pedal gives throttle 0.6 instead.
        if (forwardSpeed < -kPedalMovingSpeed) return {0, forward};
        return {forward, 0};
    }
    return {0, 0};
}

// ---------------------------------------------------------------------------------------------
// The Bullet side of one vehicle.

namespace {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }

constexpr int kFrontWheels = 2;  // the first two wheels steer
// Strongest spring force per wheel, as a multiple of the chassis mass (newtons per kilogram):
// far above what holding the vehicle up takes, so heavy vehicles stand on their wheels.
constexpr float kMaxSuspensionForcePerKg = 60.0f;
// World units per second below the top speed over which the drive fades to nothing.
constexpr float kTopSpeedBand = 2.0f;

// Wheel rays meet solid objects only: never the chassis itself, never a trigger volume.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct SolidOnly : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* skip;
            SolidOnly(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), skip(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // The rays start at connection points on the chassis, so without this test a wheel
                // could find its own vehicle as ground. The base class's group and mask filter
                // still applies to whatever passes.
                if (o == skip || !o->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } hit(from, to, chassis_);
        world_->rayTest(from, to, hit);
        // Null tells Bullet that the wheel is off the ground; the result is left unfilled.
        if (!hit.hasHit()) return nullptr;
        result.m_hitPointInWorld = hit.m_hitPointWorld;
        result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
        // Bullet derives the spring length from this fraction. With the default sizes the ray is
        // 0.35 + 0.45 = 0.8 long, so a hit at 0.75 lies 0.6 down and leaves 0.6 - 0.45 = 0.15 of
        // suspension.
        result.m_distFraction = hit.m_closestHitFraction;
        return const_cast<btCollisionObject*>(hit.m_collisionObject);
    }

private:
    btDynamicsWorld* world_;
    const btCollisionObject* chassis_;
};

}  // namespace

struct VehiclePhysics::Impl {
    btRigidBody* body = nullptr;  // the chassis body the vehicle was built on
    std::unique_ptr<WheelRaycaster> raycaster;
    // Holds a raw pointer to the raycaster, so it is declared after it and destroyed before it.
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<Vec3> wheelRest;  // each wheel object's local position when the vehicle was built
};

VehiclePhysics::Sim::Sim() = default;
VehiclePhysics::Sim::Sim(const Sim&) {}
VehiclePhysics::Sim::~Sim() = default;

// Only the public tuning values are registered; inputs, current steering angle, speed and the
// Bullet side are runtime state and stay out.
RT_REGISTER(VehiclePhysics) {
    c.Field("maxForwardSpeed", &VehiclePhysics::maxForwardSpeed);
    c.Field("maxDriveForce", &VehiclePhysics::maxDriveForce);
    c.Field("maxReverseSpeed", &VehiclePhysics::maxReverseSpeed);
    c.Field("reverseForceShare", &VehiclePhysics::reverseForceShare);
    c.Field("maxBrakeForce", &VehiclePhysics::maxBrakeForce);
    c.Field("handBrakeForce", &VehiclePhysics::handBrakeForce);
    c.Field("coastBrakeForce", &VehiclePhysics::coastBrakeForce);
    c.Field("maxSteerAngle", &VehiclePhysics::maxSteerAngle);
    c.Field("steerSpeed", &VehiclePhysics::steerSpeed);
    c.Field("wheels", &VehiclePhysics::wheels);
    c.Field("halfTrack", &VehiclePhysics::halfTrack);
    c.Field("frontAxle", &VehiclePhysics::frontAxle);
    c.Field("rearAxle", &VehiclePhysics::rearAxle);
    c.Field("axleHeight", &VehiclePhysics::axleHeight);
    c.Field("wheelRadius", &VehiclePhysics::wheelRadius);
    c.Field("suspensionRestLength", &VehiclePhysics::suspensionRestLength);
    c.Field("suspensionStiffness", &VehiclePhysics::suspensionStiffness);
    c.Field("suspensionCompression", &VehiclePhysics::suspensionCompression);
    c.Field("suspensionRelaxation", &VehiclePhysics::suspensionRelaxation);
    c.Field("frictionSlip", &VehiclePhysics::frictionSlip);
    c.Field("rollInfluence", &VehiclePhysics::rollInfluence);
}

VehiclePhysics::VehiclePhysics() = default;
VehiclePhysics::~VehiclePhysics() = default;
VehiclePhysics::VehiclePhysics(const VehiclePhysics& o) = default;

void VehiclePhysics::OnAttach() {
    // The defaulted copy constructor copies this pointer too, so attaching looks up the Rigidbody
    // of the object the component now sits on.
    chassis_ = object()->GetComponent<Rigidbody>();
    if (auto* m = engine().Get<VehicleManager>()) m->Add(this);
}

void VehiclePhysics::OnDetach() {
    DropVehicle();
    if (auto* m = engine().Get<VehicleManager>()) m->Remove(this);
}

void VehiclePhysics::OnActiveChanged(bool active) {
    if (!active) DropVehicle();  // built again when the object comes back
}

bool VehiclePhysics::simulated() const { return sim_.impl && sim_.impl->vehicle; }

void VehiclePhysics::DropVehicle() { sim_.impl.reset(); }

bool VehiclePhysics::EnsureVehicle() {
    if (!chassis_) chassis_ = object()->GetComponent<Rigidbody>();
    auto* physics = engine().Get<Physics>();
    if (!chassis_ || !physics || !object()->activeInHierarchy()) {
        DropVehicle();
        return false;
    }
    Physics::Impl& w = physics->impl();
    btRigidBody* body = w.world ? w.BodyOf(chassis_) : nullptr;
    if (!body) {
        DropVehicle();
        return false;
    }
    // A chassis body that has been replaced forces a rebuild. Otherwise the vehicle is kept, so
    // changes to the wheel and suspension fields take effect only at the next build.
    if (sim_.impl && sim_.impl->body == body) return true;

    // (Re)build on the present chassis body.
    auto impl = std::make_unique<Impl>();
    impl->body = body;
    impl->raycaster = std::make_unique<WheelRaycaster>(w.world, body);
    btRaycastVehicle::btVehicleTuning tuning;
    impl->vehicle = std::make_unique<btRaycastVehicle>(tuning, body, impl->raycaster.get());
    impl->vehicle->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
    // A sleeping body would not respond to the wheel impulses, so the chassis is kept awake.
    body->setActivationState(DISABLE_DEACTIVATION);

    // Connection points in the body's frame: its origin is the centre of mass, unscaled.
    std::vector<Vec3> points;
    if (!wheels.empty()) {
        for (SceneObject* wheel : wheels) {
            // An empty entry still adds a rest position and a point, which keeps the index the
            // same in wheels, wheelRest and Bullet's wheel list.
            impl->wheelRest.push_back(wheel ? wheel->localPosition() : Vec3{});
            Vec3 at = wheel ? object()->InverseTransformDirection(wheel->position() - object()->position()) : Vec3{};
            // Shifts the origin to the centre of mass: a point at (0.9, 0, 1.5) with the centre at
            // (0, -0.3, 0) becomes (0.9, 0.3, 1.5).
            points.push_back(at - chassis_->centerOfMass);
        }
    } else {
        // The front axle must come first, because the first two wheels added are the ones that
        // steer.
        for (float z : {frontAxle, rearAxle})
            for (float x : {-halfTrack, halfTrack}) points.push_back(Vec3{x, axleHeight, z} - chassis_->centerOfMass);
    }
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    // An inverse mass of zero marks a body that forces cannot move; the component's own mass is
    // used then, avoiding a division by zero.
    float mass = body->getInvMass() > 0 ? float(1.0 / double(body->getInvMass())) : chassis_->mass;
    for (size_t i = 0; i < points.size(); ++i) {
        btWheelInfo& info = impl->vehicle->addWheel(ToBt(points[i]), down, axle, suspensionRestLength, wheelRadius,
                                                    tuning, i < size_t(kFrontWheels));
        info.m_suspensionStiffness = suspensionStiffness;
        info.m_wheelsDampingCompression = suspensionCompression;
        info.m_wheelsDampingRelaxation = suspensionRelaxation;
        info.m_frictionSlip = frictionSlip;
        info.m_rollInfluence = rollInfluence;
        // For 1500 kg this allows 90000 newtons per wheel.
        info.m_maxSuspensionForce = mass * kMaxSuspensionForcePerKg;
    }
    impl->vehicle->resetSuspension();
    sim_.impl = std::move(impl);
    return true;
}

void VehiclePhysics::SetInput(float steer, float throttle, float brake, float handBrake) {
    if (!controlsEnabled_) return;
    steer_ = Clamp(steer, -1, 1);
    throttle_ = Clamp(throttle, -1, 1);
    brake_ = Clamp01(brake);
    handBrake_ = Clamp01(handBrake);
}

void VehiclePhysics::SetControlsEnabled(bool on) {
    // Switching the controls back on leaves the full brake from switching them off in place until
    // the next SetInput.
    controlsEnabled_ = on;
    if (!on) {
        steer_ = 0;
        throttle_ = 0;
        brake_ = 1;
        handBrake_ = 0;
    }
}

void VehiclePhysics::ApplyInput() {
    // Needs a built vehicle, so EnsureVehicle must have succeeded first.
    btRaycastVehicle* v = sim_.impl->vehicle.get();
    const int count = v->getNumWheels();
    const float dt = engine().time().fixedDeltaTime;

    // Front wheels turn towards the wanted angle at the steering speed.
    steerAngle_ = MoveTowards(steerAngle_, steer_ * maxSteerAngle, steerSpeed * dt);
    for (int i = 0; i < std::min(count, kFrontWheels); ++i) v->setSteeringValue(steerAngle_ * kDegToRad, i);

    // Drive: fading out over the last stretch below the top speed of the direction asked for.
    float force = 0;
    // With the default limit of 40, full throttle gives the whole 23000 newtons up to speed 38,
    // half of it at 39 and none from 40 on.
    if (throttle_ > 0) force = throttle_ * maxDriveForce * Clamp01((maxForwardSpeed - forwardSpeed_) / kTopSpeedBand);
    // Speed is negative in reverse, hence the plus: at -7 with a limit of 8 half the reverse force
    // is left, -5750 newtons at full throttle.
    if (throttle_ < 0)
        force =
            throttle_ * maxDriveForce * reverseForceShare * Clamp01((maxReverseSpeed + forwardSpeed_) / kTopSpeedBand);
    const int driven = std::max(count - kFrontWheels, 1);
    // Brakes are impulses per step in Bullet: force x step.
    float brake = brake_ * maxBrakeForce;
    // Drag applies only when both inputs are exactly zero, so the lightest pedal replaces it.
    if (throttle_ == 0 && brake == 0) brake = coastBrakeForce;
    // Past the top speed of the way it is driven (the chassis keeps some pull as it settles
    // from the drive), the brakes hold it back.
    float over = 0;
    if (throttle_ > 0) over = forwardSpeed_ - maxForwardSpeed;
    if (throttle_ < 0) over = -forwardSpeed_ - maxReverseSpeed;
    // One unit over the limit asks for half the maximum brake, 3000 newtons by default. Taking the
    // larger value means this never weakens the driver's own braking.
    brake = std::max(brake, maxBrakeForce * Clamp01(over / kTopSpeedBand));
    for (int i = 0; i < count; ++i) {
        bool rear = i >= kFrontWheels || count <= kFrontWheels;
        v->applyEngineForce(rear ? force / float(driven) : 0.0f, i);
        // The hand brake acts on rear wheels alone, and the stronger of the two brakes counts
        // rather than their sum.
        float wheelBrake = rear ? std::max(brake, handBrake_ * handBrakeForce) : brake;
        v->setBrake(wheelBrake * dt, i);
    }
}

void VehiclePhysics::ResetVehicle() {
    Vec3 ahead = object()->forward();
    // Heading is measured from +z towards +x, so facing (1, 0, 0) gives 90 degrees. A vehicle
    // pointing straight up or down has no heading and gets 0.
    float heading = (ahead.x != 0 || ahead.z != 0) ? std::atan2(ahead.x, ahead.z) * kRadToDeg : 0.0f;
    object()->SetRotation(Quat::Euler(0, heading, 0));
    object()->SetPosition(object()->position() + Vec3::Up() * kResetLift);
    if (chassis_) {
        chassis_->SetVelocity({});
        chassis_->SetAngularVelocity({});
    }
    // Clears motion state only; the stored pedal and steering inputs stay and act again in the
    // next step.
    steerAngle_ = 0;
    forwardSpeed_ = 0;
    if (simulated()) {
        btRaycastVehicle* v = sim_.impl->vehicle.get();
        v->resetSuspension();
        for (int i = 0; i < v->getNumWheels(); ++i) {
            v->getWheelInfo(i).m_deltaRotation = 0;
            v->getWheelInfo(i).m_rotation = 0;
        }
    }
}

void VehiclePhysics::BeforeWorldStep(float dt) {
    // Retried each step, so the vehicle appears as soon as its chassis body is in the world. The
    // inputs go in before updateVehicle because that call turns them into impulses on the chassis.
    if (!EnsureVehicle()) return;
    ApplyInput();
    sim_.impl->vehicle->updateVehicle(dt);
}

void VehiclePhysics::AfterPhysicsStep() {
    // Sideways motion drops out: facing +z with velocity (1, 0, -5) gives -5.
    forwardSpeed_ = chassis_ ? Dot(chassis_->velocity(), object()->forward()) : 0.0f;
    if (!simulated()) return;
    // The wheel objects follow their wheels: steered, rolled and along the suspension.
    btRaycastVehicle* v = sim_.impl->vehicle.get();
    const auto& rest = sim_.impl->wheelRest;
    // Stops at the shorter of the object list and Bullet's wheels; with no wheel objects set there
    // is nothing to move.
    for (size_t i = 0; i < wheels.size() && int(i) < v->getNumWheels(); ++i) {
        SceneObject* wheel = wheels[i];
        if (!wheel) continue;
        const btWheelInfo& info = v->getWheelInfo(int(i));
        float drop = float(info.m_raycastInfo.m_suspensionLength);
        // Offsets from the recorded rest position, not the current one, so the drop does not add
        // up from step to step.
        wheel->SetLocalPosition(rest[i] + Vec3::Up() * -drop);
        wheel->SetLocalRotation(Quat::Euler(float(info.m_rotation) * kRadToDeg, float(info.m_steering) * kRadToDeg, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// The manager.

// The half of the manager that runs after the world has stepped.
class VehicleAfterStep : public Subsystem {
public:
    explicit VehicleAfterStep(Engine& e) : Subsystem(e) {}
    void PhysicsStep(float) override {
        if (auto* m = engine().Get<VehicleManager>()) m->AfterWorldStep();
    }
};

// The world steps in the physics service (order 20): vehicles push before, read after.
RT_SUBSYSTEM(VehicleManager, 19);
// A separate subsystem because the manager has a single place in the order, ahead of the world
// step.
RT_SUBSYSTEM(VehicleAfterStep, 22);

VehiclePhysics* VehicleManager::selected() const {
    // Can be null even for an index in range, since Remove empties entries.
    return selected_ >= 0 && size_t(selected_) < vehicles.size() ? vehicles[size_t(selected_)] : nullptr;
}

void VehicleManager::DisableVehicle(int index) {
    if (index < 0 || size_t(index) >= vehicles.size() || !vehicles[size_t(index)]) return;
    vehicles[size_t(index)]->SetControlsEnabled(false);
}

void VehicleManager::SelectVehicle(int index) {
    // A bad index or empty entry leaves the selection and camera as they were. The previously
    // selected vehicle's controls are not touched here; DisableVehicle switches those off.
    if (index < 0 || size_t(index) >= vehicles.size() || !vehicles[size_t(index)]) return;
    selected_ = index;
    VehiclePhysics* v = vehicles[size_t(index)];
    v->SetControlsEnabled(true);
    if (auto* cam = engine().FindObjectOfType<FollowCamera>()) cam->SetTarget(v->object());
}

void VehicleManager::Remove(VehiclePhysics* v) {
    std::erase(live_, v);
    // Entries are emptied rather than erased, so the level's indices and the selection do not
    // shift.
    for (auto& entry : vehicles)
        if (entry == v) entry = nullptr;
}

void VehicleManager::PhysicsStep(float dt) {
    // Walks the live list directly, so no vehicle may attach or detach during the loop.
    for (VehiclePhysics* v : live_)
        if (v->object()->activeInHierarchy()) v->BeforeWorldStep(dt);
}

void VehicleManager::AfterWorldStep() {
    for (VehiclePhysics* v : live_)
        if (v->object()->activeInHierarchy()) v->AfterPhysicsStep();
}

void VehicleManager::SceneUnloading() {
    // The live list is left alone here; components leave it through OnDetach.
    vehicles.clear();
    selected_ = -1;
}

}  // namespace rt
