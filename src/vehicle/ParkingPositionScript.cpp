/*
 * Runs an intermediate bay as a sequence of flags polled each frame. The trigger callback only
 * marks the arrival; the next Update starts the parking, and a later one hands control back once
 * HandBackDue holds. Start zeroes PassengerCount because it is static, and a count left from an
 * earlier bay would hand control back too soon.
 */
#include "vehicle/ParkingPositionScript.h"

#include <string>

#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "engine/store/Store.h"

RT_REGISTER(ParkingPositionScript) {
    c.Base<ParkingBay>();
    c.Field("FinalPosition", &ParkingPositionScript::FinalPosition);
    c.Op("DoorOpenButtonClicked", &ParkingPositionScript::DoorOpenButtonClicked);
}

void ParkingPositionScript::Start() {
    SetUpBay();
    PassengerCount = 0;
    isparking = true;
}

void ParkingPositionScript::OnTriggerEnter(rt::Collider& other) {
    if (!isparking || !IsPlayer(other)) return;
    isInParkingPosition = true;
    int mode = store().GetInt(keys::kModeSelection, 0);
    log().Info(std::to_string(mode));
    if (mode != keys::kModeFree || !level_ || !level_->parkingPosParent) return;
    // In free mode this bay becomes the only one offered.
    for (rt::SceneObject* bay : level_->parkingPosParent->children()) {
        bay->SetActive(false);
        // Repeated on each pass, so this bay ends up active even though the loop also switches it
        // off as one of the children.
        object()->SetActive(true);
    }
}

void ParkingPositionScript::Update() {
    if (isInParkingPosition && !isReadyTostartParking) StartParking();
    if (HandBackDue()) HandBack();
}

void ParkingPositionScript::StartParking() {
    isparking = false;
    ParkVehicles();
    DoorOpenButtonClicked();
}

void ParkingPositionScript::DoorOpenButtonClicked() { SendPassengersWalking(); }

void ParkingPositionScript::HandBack() {
    // Set first so that HandBackDue no longer holds; ReturnControl comes last because it removes
    // this bay.
    isPassengerIsInTheBus = true;
    if (level_) level::Show(level_->Timebar, true);
    GameplayScript::istimestart = true;
    level::Show(FinalPosition, true);
    ReturnControl();
}
