/*
 * Settles which two-axis control the column uses, then configures the shared code with it; the
 * constructor's options make that code work along y.
 */
#include "gallery/second/ImageDisplayXYVertical.h"

namespace gallery2 {

RT_REGISTER_NAMED(ImageDisplayXYVertical, Gallery2ImageDisplayXYVertical, "gallery2.ImageDisplayXYVertical") {
    c.Field("swipeCtrl", &ImageDisplayXYVertical::swipeCtrl);
    gallery::DescribeImageDisplayXY(c);
    c.Field("expandInputAreaToFullHeight", &ImageDisplayXYVertical::expandInputAreaToFullHeight);
}

// With writeUnusedAxis off, a horizontal step and maximum set elsewhere on the same control
// survive this gallery's set-up.
ImageDisplayXYVertical::ImageDisplayXYVertical()
    : ImageDisplayXYCore({.axis = gallery::Axis::Vertical,
                          .tint = gallery::TintMode::KeepColor,
                          .writeUnusedAxis = false,
                          .edgeBoxes = true}) {}

void ImageDisplayXYVertical::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery2
