#pragma once
// The main set's two-axis swipe control: a 20-finger table, and touches that end within 10
// plane units of where they came down flip `selected`.
#include "gallery/SwipeControlXYCore.h"

namespace gallery {

class SwipeControlXY : public SwipeControlXYCore {
    RT_COMPONENT(SwipeControlXY)
public:
    SwipeControlXY() : SwipeControlXYCore({.fingerTableSize = 20, .tapMaxSqUnits = 100.0f, .logHit = false}) {}
};

}  // namespace gallery
