#pragma once
// The main set's swipe control: reads the pointer and the fingers, with a five-frame drag
// history.
#include "gallery/SwipeControlCore.h"

namespace gallery {

class SwipeControl : public SwipeControlCore {
    RT_COMPONENT(SwipeControl)
public:
    SwipeControl() : SwipeControlCore({.historyLength = 5, .fingerPath = true, .rectInput = true}) {}
};

}  // namespace gallery
