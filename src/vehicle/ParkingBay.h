#pragma once
// What the two kinds of parking bay share: the player's vehicle arriving in and leaving the
// bay's volume, snapping the vehicles into the bay and holding them, the parking camera, the
// passengers walking off to their end point, and handing control back.
#include <cstdint>
#include <vector>

#include "level/GameplayScript.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class ParkingBay : public rt::Script {
    RT_COMPONENT(ParkingBay)
public:
    static constexpr int kWalkingPassengers = 3;  // the first children of "Characters"
    static constexpr const char* kCharactersChild = "Characters";
    static constexpr const char* kWalkParameter = "walk";

    bool isInParkingPosition = false;    // the player's vehicle is inside the bay's volume
    bool isReadyTostartParking = false;  // parking has started
    bool isPassengerIsInTheBus = false;  // control has been handed back
    rt::SceneObject* MainCamera = nullptr;
    rt::SceneObject* ParkingCamera = nullptr;
    std::vector<rt::SceneObject*> Buses;  // the vehicles snapped into the bay

    void OnTriggerExit(rt::Collider& other) override;

    // True when the collider belongs to the player's vehicle.
    static bool IsPlayer(const rt::Collider& other);
    // A passenger reaching an end point's volume is counted and hidden.
    static void TakePassenger(rt::Collider& other, int32_t& count);

protected:
    // Passengers that reached this kind of bay's end point.
    virtual int32_t arrivedPassengers() const = 0;

    // The set-up both bays share: the level controller found, the bay's flags cleared.
    void SetUpBay();
    // The common part of starting to park: vehicles into the bay and held, parking camera on,
    // the bay's first child hidden.
    void ParkVehicles();
    // Sends the first three passengers under "Characters" walking.
    void SendPassengersWalking();
    // The bay has parked, a passenger has arrived and control has not been handed back yet.
    bool HandBackDue() const;
    // Vehicles driven again, driving camera back, and the bay removed from the scene.
    void ReturnControl();

    GameplayScript* level_ = nullptr;

private:
    void SetVehiclesHeld(bool held);
    void ShowParkingCamera(bool parked);
};
