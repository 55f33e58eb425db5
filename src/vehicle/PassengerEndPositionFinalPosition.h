#pragma once
// The end point of the passengers' paths at the final bay: counts and hides each passenger
// that arrives.
#include "engine/core/Registry.h"

class PassengerEndPositionFinalPosition : public rt::Script {
    RT_COMPONENT(PassengerEndPositionFinalPosition)
public:
    void OnTriggerEnter(rt::Collider& other) override;
};
