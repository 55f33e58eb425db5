/*
 * Gathers driving input from screen controls, tilt and keyboard, and feeds it to the driven
 * vehicle once per physics step. The control operations and Update mostly store values;
 * FixedUpdate ramps the keys, takes either the keys or the stored values as a whole, maps the
 * pedals and passes the result on. The gear sits in between: it signs the pedal value on arrival,
 * and pedal calls are ignored until a gear is chosen.
 */
#include "vehicle/VehicleInputStage.h"

#include <algorithm>

#include "engine/base/Compat.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "vehicle/DrivingKeys.h"
#include "engine/store/Store.h"

RT_REGISTER(VehicleInputStage) {
    c.Field("Drive", &VehicleInputStage::Drive);
    c.Field("Reverse", &VehicleInputStage::Reverse);
    c.Field("Handle", &VehicleInputStage::Handle);
    c.Field("vehicle", &VehicleInputStage::vehicle);
    c.Field("steerButtons", &VehicleInputStage::steerButtons);
    c.Field("steeringWheel", &VehicleInputStage::steeringWheel);
    c.Op("RaceButtonClicked", &VehicleInputStage::RaceButtonClicked);
    c.Op("SteerInput", &VehicleInputStage::SteerInput);
    c.Op("SetHandBrake", &VehicleInputStage::SetHandBrake);
    c.Op("isDrivButtonClicked", &VehicleInputStage::isDrivButtonClicked);
    c.Op("ReverseButtonClicked", &VehicleInputStage::ReverseButtonClicked);
    c.Op("ChangeGearClicked", &VehicleInputStage::ChangeGearClicked);
    c.Op("SportButtonClicked", &VehicleInputStage::SportButtonClicked);
    c.Op("ResetCar", &VehicleInputStage::ResetCar);
}

namespace {

constexpr const char* kReverseParameter = "reverse";

}  // namespace

void VehicleInputStage::Awake() {
    input_ = engine().Get<rt::Input>();
    manager_ = engine().Get<rt::VehicleManager>();
}

void VehicleInputStage::Start() {
    level::Show(Drive, false);
    level::Show(Reverse, false);
    isSport = false;
    gearState = 0;
    MyRaceInput = MySteerInput = MyhandBrake = 0;
    keyPedal_ = keySteer_ = keyHandBrake_ = 0;
    isDriveClicked = false;
    Neutral = true;
    // Static, so it outlives the scene; it is cleared here before the stored choice may set it
    // again.
    istilt = false;
    ApplySteeringChoice();
}

void VehicleInputStage::ApplySteeringChoice() {
    switch (store().GetInt(keys::kSteeringControls, 0)) {
        case kSteerButtons:
            level::Show(steerButtons, true);
            level::Show(steeringWheel, false);
            break;
        case kSteerWheel:
            level::Show(steerButtons, false);
            level::Show(steeringWheel, true);
            break;
        case kSteerTilt:
            level::Show(steerButtons, false);
            level::Show(steeringWheel, false);
            istilt = true;
            break;
        default: break;  // never chosen: the controls stay as the scene has them
    }
}

void VehicleInputStage::Update() {
    if (!input_) return;
    if (istilt) MySteerInput = input_->acceleration().x;
    // A key press is reported for a single frame, which may contain no physics step, so it is
    // remembered until FixedUpdate serves it.
    if (input_->GetKeyDown(rt::Key::Return)) resetRequested_ = true;
}

rt::VehiclePhysics* VehicleInputStage::DrivenVehicle() const {
    if (vehicle) return vehicle;
    return manager_ ? manager_->selected() : nullptr;
}

namespace {
// Moves value by at most step and stops on the target, so it cannot swing round it: 0.95 towards 1
// in steps of 0.08 gives 1.
float Towards(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
}  // namespace

bool VehicleInputStage::RampKeyboardAxes(float step) {
    // With the keyboard switched off these targets stay 0, so an axis already ramped up still runs
    // back down to rest.
    float vertical = 0, horizontal = 0, jump = 0;
    if (keyboardAxes && input_) {
        vertical = input_->GetAxis(driving_keys::kPedal);
        horizontal = input_->GetAxis(driving_keys::kSteer);
        jump = input_->GetAxis(driving_keys::kHandBrake);
    }
    keyPedal_ = Towards(keyPedal_, rt::Clamp(vertical, -1, 1), step);
    keySteer_ = Towards(keySteer_, rt::Clamp(horizontal, -1, 1), step);
    keyHandBrake_ = Towards(keyHandBrake_, rt::Clamp(jump, 0, 1), step);
    // The raw axes count as well, because a ramped axis can pass through 0 while a key is held, as
    // when the pedal changes from back to forward.
    return vertical != 0 || horizontal != 0 || jump != 0 || keyPedal_ != 0 || keySteer_ != 0 || keyHandBrake_ != 0;
}

void VehicleInputStage::FixedUpdate() {
    rt::VehiclePhysics* v = DrivenVehicle();
    if (!v) return;
    float forward, reverse, steer, handBrake;
    // With a 0.02 s physics step each axis moves 0.08 per step, so going from rest to full takes
    // 13 steps.
    bool keys = RampKeyboardAxes(time().fixedDeltaTime / kKeyRampSeconds);
    // The keys take over from the on-screen controls, which work again once the keys are let go
    // and their axes are back at rest.
    if (keys) {
        // The signed axis splits into two pedals, so both are never pressed together: -0.6 gives
        // forward 0 and reverse 0.6.
        forward = rt::Clamp(keyPedal_, 0, 1);
        reverse = rt::Clamp(-keyPedal_, 0, 1);
        steer = keySteer_;
        handBrake = keyHandBrake_;
    } else {
        forward = rt::Clamp(MyRaceInput, 0, 1);
        reverse = rt::Clamp(-MyRaceInput, 0, 1);
        steer = rt::Clamp(MySteerInput, -1, 1);
        handBrake = rt::Clamp(MyhandBrake, 0, 1);
    }
    rt::PedalCommand pedals = rt::StandardPedalMapping(forward, reverse, v->forwardSpeed());
    // The gear shown (and the gear button's next choice) is the gear the keys drive in.
    if (keys && pedals.throttle != 0 && (Neutral || isDriveClicked != (pedals.throttle > 0))) {
        ShowGear(pedals.throttle > 0);
        // ShowGear leaves gearState alone, so it is set here to make the next press of the gear
        // button switch away from the gear in use.
        gearState = pedals.throttle > 0 ? 1 : 0;
    }
    v->SetInput(steer, pedals.throttle, pedals.brake, handBrake);
    // Cleared only after a vehicle has been reset; with none driven, the early return above keeps
    // the request waiting.
    if (resetRequested_) {
        v->ResetVehicle();
        resetRequested_ = false;
    }
}

// The sign is fixed when the call arrives: 1 is stored as 1 in Drive and as -1 in Reverse, and a
// later gear change does not flip it.
void VehicleInputStage::RaceButtonClicked(float race) {
    if (!Neutral) MyRaceInput = isDriveClicked ? race : -race;
    if (MyRaceInput == 0) MyRaceInput = 0;  // no "-0" for a released pedal in Reverse
    log().Info(rt::ShortestText(MyRaceInput));
}

void VehicleInputStage::SteerInput(float steer) { MySteerInput = steer; }
void VehicleInputStage::SetHandBrake(float brake) { MyhandBrake = brake; }

void VehicleInputStage::ShowGear(bool drive) {
    isDriveClicked = drive;
    level::Show(Drive, drive);
    level::Show(Reverse, !drive);
    if (Handle) Handle->SetBool(kReverseParameter, drive);  // the lever's clip is set up this way round
    Neutral = false;
}

void VehicleInputStage::isDrivButtonClicked() {
    log().Info("Drive");
    ShowGear(true);
}

void VehicleInputStage::ReverseButtonClicked() {
    log().Info("Reverse");
    ShowGear(false);
}

// From the initial 0 the first press engages Drive, and further presses alternate.
void VehicleInputStage::ChangeGearClicked() {
    if (gearState != 0) {
        gearState = 0;
        ReverseButtonClicked();
    } else {
        gearState = 1;
        isDrivButtonClicked();
    }
}

void VehicleInputStage::SportButtonClicked() {
    isSport = !isSport;
    rt::VehiclePhysics* v = DrivenVehicle();
    if (!v) return;
    // Both limits are written on each toggle, so leaving sport mode sets the normal preset, not
    // the values the vehicle had before.
    v->maxForwardSpeed = isSport ? kSportMaxSpeed : kNormalMaxSpeed;
    v->maxDriveForce = isSport ? kSportDriveForce : kNormalDriveForce;
}

// Only raises the flag, so the reset happens inside a physics step, after that step's input has
// been set.
void VehicleInputStage::ResetCar() { resetRequested_ = true; }
