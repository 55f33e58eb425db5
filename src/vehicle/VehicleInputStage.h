#pragma once
// The driving controls' input stage: takes the pedal, steering and hand-brake values of the
// on-screen controls (or the keyboard in the window build, or the device tilt for steering),
// keeps the gear and sport mode, and every physics step hands steer, throttle, brake and hand
// brake to the driven vehicle through the standard pedal mapping.
#include "engine/anim/Animation.h"
#include "engine/input/Input.h"
#include "engine/core/Registry.h"
#include "engine/physics/VehiclePhysics.h"

class VehicleInputStage : public rt::Script {
    RT_COMPONENT(VehicleInputStage)
public:
    // The two drive presets of the sport button.
    static constexpr float kNormalMaxSpeed = 40.0f;
    static constexpr float kNormalDriveForce = 23000.0f;
    static constexpr float kSportMaxSpeed = 55.0f;
    static constexpr float kSportDriveForce = 40000.0f;
    // Stored "SteeringControls": which on-screen steering the level offers.
    static constexpr int kSteerButtons = 1;
    static constexpr int kSteerWheel = 2;
    static constexpr int kSteerTilt = 3;

    // Steer by device tilt; set when a level starts with tilt chosen in the settings.
    static inline bool istilt = false;

    float MyRaceInput = 0;               // pedal value signed by gear: positive forward, negative backward
    float MySteerInput = 0;              // -1 .. 1
    float MyhandBrake = 0;               // 0 .. 1
    rt::SceneObject* Drive = nullptr;    // gear display shown in Drive
    rt::SceneObject* Reverse = nullptr;  // gear display shown in Reverse
    rt::Animator* Handle = nullptr;      // the gear lever; boolean parameter "reverse"
    bool isDriveClicked = false;         // Drive engaged (false: Reverse)
    bool Neutral = true;                 // no gear chosen yet: the pedals do nothing
    int gearState = 0;                   // the toggling gear button: 0 Reverse (or none), 1 Drive
    bool isSport = false;

    // The vehicle driven; unset: the vehicle the level selected.
    rt::VehiclePhysics* vehicle = nullptr;
    // The steering controls offered for each stored choice (either may be unset).
    rt::SceneObject* steerButtons = nullptr;
    rt::SceneObject* steeringWheel = nullptr;
    // Keyboard axes "Horizontal", "Vertical" and "Jump" in place of the on-screen values while
    // a key is held or its axis has not yet ramped back to rest. Each ramps towards the keys
    // over kKeyRampSeconds, in and out, instead of jumping to full lock; the forward key puts
    // the gear display in Drive when it drives, the back key in Reverse when it reverses.
    static constexpr float kKeyRampSeconds = 0.25f;
    bool keyboardAxes = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void RaceButtonClicked(float race);
    void SteerInput(float steer);
    void SetHandBrake(float brake);
    void isDrivButtonClicked();
    void ReverseButtonClicked();
    void ChangeGearClicked();
    void SportButtonClicked();
    void ResetCar();

    // The vehicle the values go to this step, or nullptr.
    rt::VehiclePhysics* DrivenVehicle() const;
    bool resetRequested() const { return resetRequested_; }

private:
    void ApplySteeringChoice();
    void ShowGear(bool drive);
    // Moves the keyboard axes a physics step towards the keys; true while they drive.
    bool RampKeyboardAxes(float step);

    // Keyboard axes as ramped so far: pedal -1 (back) .. 1 (forward), steer -1 .. 1, hand brake 0 .. 1.
    float keyPedal_ = 0;
    float keySteer_ = 0;
    float keyHandBrake_ = 0;

    rt::Input* input_ = nullptr;
    rt::VehicleManager* manager_ = nullptr;
    bool resetRequested_ = false;
};
