/*
 * Counts into the final bay's own total, so arrivals here leave the intermediate count unchanged.
 */
#include "vehicle/PassengerEndPositionFinalPosition.h"

#include "vehicle/FinalPositionScript.h"

RT_REGISTER(PassengerEndPositionFinalPosition) {}

void PassengerEndPositionFinalPosition::OnTriggerEnter(rt::Collider& other) {
    ParkingBay::TakePassenger(other, FinalPositionScript::PassengerCount);
}
