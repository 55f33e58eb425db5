/*
 * Registers the shared two-axis fields and adds bufferZone, which this set makes settable.
 */
#include "gallery/second/SwipeControlXY.h"

namespace gallery2 {

RT_REGISTER_NAMED(SwipeControlXY, Gallery2SwipeControlXY, "gallery2.SwipeControlXY") {
    gallery::DescribeSwipeControlXY(c);
    c.Field("bufferZone", &SwipeControlXY::bufferZone);
}

}  // namespace gallery2
