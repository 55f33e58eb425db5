#pragma once
// A wait in real time, which goes on while game time is slowed or stopped.
#include "engine/core/Registry.h"
#include "engine/base/Time.h"

namespace picturegame {

class Wait : public rt::Script {
    RT_COMPONENT(Wait)
public:
    // Ends once `seconds` of real time have passed since its first step; checks once a frame.
    // Needs no object: any routine can await it with the engine's clocks.
    static rt::Routine WaitForSecRealtime(const rt::Time& clock, float seconds);
};

}  // namespace picturegame
