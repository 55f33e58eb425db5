/*
 * Registers the strip without fading and configures it on waking with the named control or its own
 * object's.
 */
#include "gallery/ImageDisplayNoFade.h"

namespace gallery {

RT_REGISTER_NAMED(ImageDisplayNoFade, GalleryImageDisplayNoFade, "gallery.ImageDisplayNoFade") {
    c.Field("swipeCtrl", &ImageDisplayNoFade::swipeCtrl);
    DescribeImageDisplayNoFade(c);
}

void ImageDisplayNoFade::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery
