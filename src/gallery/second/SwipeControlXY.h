#pragma once
// The second set's two-axis swipe control: a 5-finger table, a "hit!" line when a drag
// begins, a settable over-scroll `bufferZone`, and every touch that stays within 15 plane
// units of where it came down flips `selected`.
#include "gallery/SwipeControlXYCore.h"

namespace gallery2 {

class SwipeControlXY : public gallery::SwipeControlXYCore {
    RT_COMPONENT(SwipeControlXY)
public:
    SwipeControlXY() : SwipeControlXYCore({.fingerTableSize = 5, .tapMaxSqUnits = kDeadZoneSqUnits, .logHit = true}) {}
};

}  // namespace gallery2
