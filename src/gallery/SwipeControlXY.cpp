/*
 * Registers the two-axis swipe control with its shared scene fields.
 */
#include "gallery/SwipeControlXY.h"

namespace gallery {

RT_REGISTER_NAMED(SwipeControlXY, GallerySwipeControlXY, "gallery.SwipeControlXY") { DescribeSwipeControlXY(c); }

}  // namespace gallery
