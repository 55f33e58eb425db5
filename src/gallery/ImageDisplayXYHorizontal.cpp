/*
 * Registers the row gallery's scene fields and hands its swipe control to the shared set-up on
 * waking.
 */
#include "gallery/ImageDisplayXYHorizontal.h"

namespace gallery {

RT_REGISTER_NAMED(ImageDisplayXYHorizontal, GalleryImageDisplayXYHorizontal, "gallery.ImageDisplayXYHorizontal") {
    c.Field("swipeCtrl", &ImageDisplayXYHorizontal::swipeCtrl);
    DescribeImageDisplayXY(c);
    // A column has no use for this switch, since Configure reads it for rows.
    c.Field("expandInputAreaToFullWidth", &ImageDisplayXYHorizontal::expandInputAreaToFullWidth);
}

void ImageDisplayXYHorizontal::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery
