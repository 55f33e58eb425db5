#pragma once
// The vehicle choice of a driving level: collects the vehicles grouped under the object tagged
// "Cars" in their scene order, hides and disables them all, then shows and selects the one
// chosen in the garage (stored "SelectedBus", counting from 1).
//
// The collection and the showing happen when the scene is created, before the first physics
// step: every vehicle stands on the one start spot, and those not chosen must never touch the
// chosen one. Disabling and selecting wait for the scene start, when the vehicles are set up.
#include "engine/core/Registry.h"
#include "engine/physics/VehiclePhysics.h"

class VehicleChoice : public rt::Script {
    RT_COMPONENT(VehicleChoice)
public:
    int defaultVehicle = 0;  // index of the vehicle selected: stored "SelectedBus" - 1

    void Awake() override;
    void Start() override;

private:
    void CollectVehicles(rt::VehicleManager& manager);
    void ShowChosen(rt::VehicleManager& manager);
    void ChooseVehicle(rt::VehicleManager& manager);
};
