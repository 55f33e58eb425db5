/*
 * Settles which swipe control the borders follow and keeps it in the field before Bind passes it
 * to the shared code.
 */
#include "gallery/second/ExampleGUIBorders.h"

namespace gallery2 {

RT_REGISTER_NAMED(ExampleGUIBorders, Gallery2ExampleGUIBorders, "gallery2.ExampleGUIBorders") {
    c.Field("swipeControl", &ExampleGUIBorders::swipeControl);
    gallery::DescribeExampleGUIBorders(c);
}

void ExampleGUIBorders::Awake() {
    swipeControl = gallery::ControlOrOwn(swipeControl, *this);
    Bind(swipeControl);
}

}  // namespace gallery2
