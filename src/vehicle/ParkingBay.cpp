/*
 * Supplies the shared steps of a parking stop, which a derived bay puts in order. SetUpBay clears
 * the state, ParkVehicles places and holds the vehicles, SendPassengersWalking starts the
 * passengers, and HandBackDue tells when the derived class's count shows an arrival. ReturnControl
 * then frees the vehicles and removes the bay.
 */
#include "vehicle/ParkingBay.h"

#include "level/LevelHelpers.h"
#include "engine/anim/Animation.h"
#include "engine/anim/PathMover.h"
#include "vehicle/VehicleScene.h"

RT_REGISTER(ParkingBay) {
    c.Field("MainCamera", &ParkingBay::MainCamera);
    c.Field("ParkingCamera", &ParkingBay::ParkingCamera);
    c.Field("Buses", &ParkingBay::Buses);
}

bool ParkingBay::IsPlayer(const rt::Collider& other) {
    return other.object() && other.object()->CompareTag(vehicle_scene::kPlayerTag);
}

void ParkingBay::TakePassenger(rt::Collider& other, int32_t& count) {
    if (!other.object() || !other.object()->CompareTag(vehicle_scene::kPassengersTag)) return;
    ++count;
    // Hidden once counted, so the same passenger does not stay in the trigger.
    other.object()->SetActive(false);
}

void ParkingBay::OnTriggerExit(rt::Collider& other) {
    if (IsPlayer(other)) isInParkingPosition = false;
}

void ParkingBay::SetUpBay() {
    level_ = engine().FindObjectOfType<GameplayScript>();
    isPassengerIsInTheBus = false;
    isInParkingPosition = false;
    isReadyTostartParking = false;
}

void ParkingBay::ParkVehicles() {
    isReadyTostartParking = true;
    rt::SceneObject* bay = object();
    for (rt::SceneObject* bus : Buses) {
        if (!bus) continue;
        // Keeps the vehicle's own height: a bay at (3, 0, 8) and a bus at y 1.2 give (3, 1.2, 8).
        bus->SetPosition({bay->position().x, bus->position().y, bay->position().z});
        bus->SetRotation(bay->rotation());
    }
    // Kinematic bodies ignore forces, so the vehicles stay where they were just placed.
    SetVehiclesHeld(true);
    ShowParkingCamera(true);
    level::Show(level::FirstChild(bay), false);
}

void ParkingBay::SendPassengersWalking() {
    rt::SceneObject* group = object()->FindChild(kCharactersChild);
    if (!group) return;
    // Stops at the smaller of the limit and the group's size, so a short group is fine.
    for (int i = 0; i < kWalkingPassengers && i < group->childCount(); ++i) {
        rt::SceneObject* passenger = group->GetChild(i);
        if (auto* mover = passenger->GetComponent<rt::PathMover>()) mover->SetEnabled(true);
        if (auto* animator = passenger->GetComponent<rt::Animator>()) animator->SetBool(kWalkParameter, true);
    }
}

bool ParkingBay::HandBackDue() const {
    // Only a bay that has parked hands back; another bay armed meanwhile shares the count.
    // Two passengers arriving in one step still hand back (the count then skips 1).
    return isReadyTostartParking && arrivedPassengers() >= 1 && !isPassengerIsInTheBus;
}

void ParkingBay::ReturnControl() {
    SetVehiclesHeld(false);
    ShowParkingCamera(false);
    // The bay is finished after this, so callers should do their own work first.
    engine().Destroy(object());
}

void ParkingBay::SetVehiclesHeld(bool held) {
    for (rt::SceneObject* bus : Buses)
        if (auto* body = bus ? bus->GetComponent<rt::Rigidbody>() : nullptr) body->SetKinematic(held);
}

void ParkingBay::ShowParkingCamera(bool parked) {
    level::Show(MainCamera, !parked);
    level::Show(ParkingCamera, parked);
}
