/*
 * Registers the borders for scene use and, on waking, binds them to the named control or their own
 * object's.
 */
#include "gallery/ExampleGUIBorders.h"

namespace gallery {

RT_REGISTER_NAMED(ExampleGUIBorders, GalleryExampleGUIBorders, "gallery.ExampleGUIBorders") {
    c.Field("swipeCtrl", &ExampleGUIBorders::swipeCtrl);
    DescribeExampleGUIBorders(c);
}

void ExampleGUIBorders::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Bind(swipeCtrl);
}

}  // namespace gallery
