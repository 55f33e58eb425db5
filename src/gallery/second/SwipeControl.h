#pragma once
// The second set's swipe control: the pointer only, with a 20-frame drag history.
#include "gallery/SwipeControlCore.h"

namespace gallery2 {

class SwipeControl : public gallery::SwipeControlCore {
    RT_COMPONENT(SwipeControl)
public:
    SwipeControl() : SwipeControlCore({.historyLength = 20, .fingerPath = false, .rectInput = true}) {}
};

}  // namespace gallery2
