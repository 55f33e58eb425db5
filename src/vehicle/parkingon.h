#pragma once
// The approach volume of an intermediate parking bay (a child of the bay): switches the bay's
// script on when the player's vehicle arrives.
#include "engine/core/Registry.h"

class parkingon : public rt::Script {
    RT_COMPONENT(parkingon)
public:
    void OnTriggerEnter(rt::Collider& other) override;
};
