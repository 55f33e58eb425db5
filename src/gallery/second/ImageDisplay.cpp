/*
 * Settles which swipe control drives the gallery and stores it in the field before Configure
 * passes it to the shared code.
 */
#include "gallery/second/ImageDisplay.h"

namespace gallery2 {

RT_REGISTER_NAMED(ImageDisplay, Gallery2ImageDisplay, "gallery2.ImageDisplay") {
    c.Field("swipeCtrl", &ImageDisplay::swipeCtrl);
    gallery::DescribeImageDisplay(c);
}

void ImageDisplay::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery2
