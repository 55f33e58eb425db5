/*
 * Registers the column gallery's scene fields, gives it a starting image list and hands its swipe
 * control to the shared set-up on waking.
 */
#include "gallery/ImageDisplayXYVertical.h"

namespace gallery {

RT_REGISTER_NAMED(ImageDisplayXYVertical, GalleryImageDisplayXYVertical, "gallery.ImageDisplayXYVertical") {
    c.Field("swipeCtrl", &ImageDisplayXYVertical::swipeCtrl);
    DescribeImageDisplayXY(c);
    c.Field("expandInputAreaToFullHeight", &ImageDisplayXYVertical::expandInputAreaToFullHeight);
}

ImageDisplayXYVertical::ImageDisplayXYVertical()
    : ImageDisplayXYCore(
          {.axis = Axis::Vertical, .tint = TintMode::White, .writeUnusedAxis = true, .edgeBoxes = false}) {
    // If the list keeps this size, Configure derives a highest value of 4.
    img.assign(5, std::string());
}

void ImageDisplayXYVertical::Awake() {
    // The field is updated too, so it names the very control that Configure receives.
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery
