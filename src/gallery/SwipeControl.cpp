/*
 * Registers the one-axis swipe control with its shared scene fields.
 */
#include "gallery/SwipeControl.h"

namespace gallery {

RT_REGISTER_NAMED(SwipeControl, GallerySwipeControl, "gallery.SwipeControl") { DescribeSwipeControl(c); }

}  // namespace gallery
