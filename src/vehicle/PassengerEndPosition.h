#pragma once
// The end point of the passengers' paths at an intermediate bay: counts and hides each
// passenger that arrives.
#include "engine/core/Registry.h"

class PassengerEndPosition : public rt::Script {
    RT_COMPONENT(PassengerEndPosition)
public:
    void OnTriggerEnter(rt::Collider& other) override;
};
