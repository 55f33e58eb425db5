/*
 * Runs the last parking stop as steps driven from Update: the trigger only notes the arrival,
 * StartParking holds the vehicles and schedules the doors, and HandBack ends the stop once the
 * passenger count rises. The static clock flag in GameplayScript links it to the level.
 */
#include "vehicle/FinalPositionScript.h"

#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "engine/store/Store.h"

RT_REGISTER(FinalPositionScript) {
    c.Base<ParkingBay>();
    c.Field("Characters", &FinalPositionScript::Characters);
    c.Op("DoorOpenButtonClicked", &FinalPositionScript::DoorOpenButtonClicked);
}

void FinalPositionScript::Start() {
    SetUpBay();
    // The count is static and outlives the object, so a new bay has to clear it.
    PassengerCount = 0;
    isfinal = true;
}

void FinalPositionScript::OnTriggerEnter(rt::Collider& other) {
    if (!isfinal || !IsPlayer(other)) return;
    log().Info("final");
    isInParkingPosition = true;
}

void FinalPositionScript::Update() {
    // Waits here if the player arrives while the clock is stopped, and parks once it runs.
    if (isInParkingPosition && !isReadyTostartParking && GameplayScript::istimestart) StartParking();
    if (HandBackDue()) HandBack();
}

void FinalPositionScript::StartParking() {
    isfinal = false;
    GameplayScript::istimestart = false;
    ParkVehicles();
    Invoke("DoorOpenButtonClicked", kDoorOpenDelay);
}

void FinalPositionScript::DoorOpenButtonClicked() {
    level::Show(Characters, true);
    SendPassengersWalking();
}

void FinalPositionScript::HandBack() {
    isPassengerIsInTheBus = true;
    int mode = store().GetInt(keys::kModeSelection, 0);
    rt::SceneObject* bays = level_ ? level_->parkingPosParent : nullptr;
    if (!bays || bays->childCount() == 0) {
        if (level_) level_->ShowGameComplete();
    } else {
        OfferRemainingBays(mode);
    }
    // Comes last because it destroys this bay's object.
    ReturnControl();
}

void FinalPositionScript::OfferRemainingBays(int mode) {
    rt::SceneObject* bays = level_->parkingPosParent;
    level::Show(level::FirstChild(bays), true);
    if (mode == keys::kModeCareer) {
        level_->currentTime = level_->LevelTime;  // a full clock again, still stopped
        level::Show(level_->Timebar, false);
        return;
    }
    // Outside career mode the clock resumes at once and the bays are all open together.
    GameplayScript::istimestart = true;
    for (rt::SceneObject* bay : bays->children()) bay->SetActive(true);
}
