#pragma once
// Vehicle physics on Bullet's ray-cast vehicle. The vehicle's object carries a Rigidbody (the
// chassis) and a VehiclePhysics; wheels are rays cast down from connection points on the
// chassis. Each physics step the driving controls hand in steer, throttle, brake and hand
// brake; after the world has stepped the component reports its signed forward speed.
//
// The manager keeps the list of vehicles a level chooses from, with one of them selected (the
// one the controls drive and the follow camera watches).
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace rt {

// What the pedals ask of the vehicle.
struct PedalCommand {
    float throttle = 0;  // -1 (full reverse drive) .. 1 (full forward drive)
    float brake = 0;     // 0 .. 1
    constexpr bool operator==(const PedalCommand&) const = default;
};

// Speeds (world units per second) above which the vehicle counts as moving one way or the other,
// and pedal values above which a pedal counts as pressed.
inline constexpr float kPedalMovingSpeed = 0.1f;
inline constexpr float kPedalPressed = 0.1f;

// The standard pedal mapping with continuous forward and reverse: while rolling forward the
// forward pedal drives and the reverse pedal brakes; otherwise the reverse pedal drives
// backwards, and the forward pedal brakes a vehicle rolling backwards or else drives forward.
// `forward` and `reverse` are 0..1, `forwardSpeed` the signed speed along the vehicle's heading.
PedalCommand StandardPedalMapping(float forward, float reverse, float forwardSpeed);

class VehiclePhysics : public Component {
    RT_COMPONENT(VehiclePhysics)
public:
    VehiclePhysics();
    ~VehiclePhysics() override;
    VehiclePhysics(const VehiclePhysics& o);
    VehiclePhysics& operator=(const VehiclePhysics&) = delete;

    // --- driving limits (the sport presets change these two) ---
    float maxForwardSpeed = 40.0f;   // world units per second; no forward drive at or above it
    float maxDriveForce = 23000.0f;  // newtons at full throttle, shared by the driven wheels
    float maxReverseSpeed = 8.0f;    // world units per second; no reverse drive at or above it
    float reverseForceShare = 0.5f;  // share of the drive force available in reverse

    // --- brakes and steering ---
    float maxBrakeForce = 6000.0f;   // newtons per wheel at full brake
    float handBrakeForce = 9000.0f;  // newtons per rear wheel at full hand brake
    float coastBrakeForce = 250.0f;  // newtons per wheel of rolling drag with no pedal pressed
    float maxSteerAngle = 32.0f;     // degrees of the front wheels at full steer
    float steerSpeed = 180.0f;       // degrees per second the front wheels turn towards the wanted angle

    // --- wheels ---
    // The wheels' objects (children of the chassis): each one's local position is its
    // connection point, the first two are the steered front wheels, the others are driven.
    // Each physics step they turn with their wheel (steer and roll). With none set, four
    // wheels are laid out from the values below.
    std::vector<SceneObject*> wheels;
    float halfTrack = 0.9f;   // sideways offset of the wheels from the chassis centre
    float frontAxle = 1.5f;   // forward offset of the front wheels
    float rearAxle = -1.5f;   // forward offset of the rear wheels
    float axleHeight = 0.0f;  // height of the connection points in the chassis frame
    float wheelRadius = 0.45f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 25.0f;
    float suspensionCompression = 2.3f;  // damping while the spring shortens
    float suspensionRelaxation = 4.4f;   // damping while the spring lengthens
    float frictionSlip = 2.0f;
    float rollInfluence = 0.1f;  // 0: no roll from side forces, 1: full roll

    // --- the driving controls, each physics step ---
    // steer -1 (left) .. 1 (right); throttle -1 .. 1; brake and hand brake 0 .. 1. Values are
    // clamped; ignored while the controls are off.
    void SetInput(float steer, float throttle, float brake, float handBrake);
    float steerInput() const { return steer_; }
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float handBrakeInput() const { return handBrake_; }

    // Signed speed along the vehicle's heading, world units per second (negative backwards),
    // as of the last physics step.
    float forwardSpeed() const { return forwardSpeed_; }

    // Stands the vehicle upright on its present heading, a little above where it is, at rest.
    void ResetVehicle();
    static constexpr float kResetLift = 0.5f;  // world units the vehicle is raised by a reset

    // Controls off: inputs are ignored, no throttle, full brake. On: the inputs drive again.
    void SetControlsEnabled(bool on);
    bool controlsEnabled() const { return controlsEnabled_; }

    Rigidbody* chassis() const { return chassis_; }
    // True once the vehicle runs in the physics world (it needs the chassis body there).
    bool simulated() const;

    // Engine side: before the world step, casts the wheels and pushes the chassis; after it,
    // refreshes the speed and the wheel objects.
    void BeforeWorldStep(float dt);
    void AfterPhysicsStep();
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;

    struct Impl;

private:
    // The Bullet vehicle, built when the chassis body is in the world and dropped with it.
    struct Sim {
        Sim();
        Sim(const Sim&);  // copies of the component start without a vehicle
        Sim& operator=(const Sim&) { return *this; }
        ~Sim();
        std::unique_ptr<Impl> impl;
    };
    bool EnsureVehicle();
    void DropVehicle();
    void ApplyInput();

    Rigidbody* chassis_ = nullptr;
    bool controlsEnabled_ = true;
    float steer_ = 0, throttle_ = 0, brake_ = 0, handBrake_ = 0;
    float steerAngle_ = 0;  // degrees the front wheels are turned now
    float forwardSpeed_ = 0;
    Sim sim_;
};

class VehicleManager : public Subsystem {
public:
    explicit VehicleManager(Engine& e) : Subsystem(e) {}

    // The vehicles a level chooses from, in the level's order; entries may be empty.
    std::vector<VehiclePhysics*> vehicles;
    int selectedIndex() const { return selected_; }
    // The selected vehicle, or nullptr when none is.
    VehiclePhysics* selected() const;

    // Its controls off, no throttle, full brake.
    void DisableVehicle(int index);
    // Makes the vehicle at `index` the current one: its controls on, the follow camera pointed
    // at it. An index outside the list, or an empty entry, selects nothing.
    void SelectVehicle(int index);

    // Before the world steps: every active vehicle pushes its chassis.
    void PhysicsStep(float dt) override;
    // After the world stepped: every active vehicle refreshes its speed.
    void AfterWorldStep();
    void SceneUnloading() override;

    // Engine side: every live vehicle component.
    void Add(VehiclePhysics* v) { live_.push_back(v); }
    void Remove(VehiclePhysics* v);

private:
    std::vector<VehiclePhysics*> live_;
    int selected_ = -1;
};

}  // namespace rt
