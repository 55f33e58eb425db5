/*
 * Enables the ParkingPositionScript on the parent object when the player's collider enters;
 * without a parent or script, nothing happens.
 */
#include "vehicle/parkingon.h"

#include "vehicle/ParkingPositionScript.h"

RT_REGISTER(parkingon) {}

void parkingon::OnTriggerEnter(rt::Collider& other) {
    if (!ParkingBay::IsPlayer(other)) return;
    rt::SceneObject* bay = object()->parent();
    if (auto* script = bay ? bay->GetComponent<ParkingPositionScript>() : nullptr) script->SetEnabled(true);
}
