/*
 * Settles which two-axis control the row uses, then configures the shared code with it. The
 * input-area switch for this axis is registered here, next to the shared fields.
 */
#include "gallery/second/ImageDisplayXYHorizontal.h"

namespace gallery2 {

RT_REGISTER_NAMED(ImageDisplayXYHorizontal, Gallery2ImageDisplayXYHorizontal, "gallery2.ImageDisplayXYHorizontal") {
    c.Field("swipeCtrl", &ImageDisplayXYHorizontal::swipeCtrl);
    gallery::DescribeImageDisplayXY(c);
    c.Field("expandInputAreaToFullWidth", &ImageDisplayXYHorizontal::expandInputAreaToFullWidth);
}

void ImageDisplayXYHorizontal::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery2
