/*
 * Settles which swipe control moves the strip and stores it in the field, so that Configure and
 * later readers get the same one.
 */
#include "gallery/second/ImageDisplayNoFade.h"

namespace gallery2 {

RT_REGISTER_NAMED(ImageDisplayNoFade, Gallery2ImageDisplayNoFade, "gallery2.ImageDisplayNoFade") {
    c.Field("swipeCtrl", &ImageDisplayNoFade::swipeCtrl);
    gallery::DescribeImageDisplayNoFade(c);
}

void ImageDisplayNoFade::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery2
