/*
 * Registers the cross-fading gallery and configures it on waking with the named control or its own
 * object's.
 */
#include "gallery/ImageDisplay.h"

namespace gallery {

RT_REGISTER_NAMED(ImageDisplay, GalleryImageDisplay, "gallery.ImageDisplay") {
    c.Field("swipeCtrl", &ImageDisplay::swipeCtrl);
    DescribeImageDisplay(c);
}

void ImageDisplay::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery
