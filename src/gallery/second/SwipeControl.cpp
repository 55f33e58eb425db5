/*
 * Registers the control with the field list shared through DescribeSwipeControl.
 */
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

RT_REGISTER_NAMED(SwipeControl, Gallery2SwipeControl, "gallery2.SwipeControl") { gallery::DescribeSwipeControl(c); }

}  // namespace gallery2
