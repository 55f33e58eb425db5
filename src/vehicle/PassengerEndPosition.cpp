/*
 * Adds each arrival to the count that lets a parked intermediate bay hand control back.
 */
#include "vehicle/PassengerEndPosition.h"

#include "vehicle/ParkingPositionScript.h"

RT_REGISTER(PassengerEndPosition) {}

void PassengerEndPosition::OnTriggerEnter(rt::Collider& other) {
    ParkingBay::TakePassenger(other, ParkingPositionScript::PassengerCount);
}
