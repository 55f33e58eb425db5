/*
 * Places unfaded images side by side, sliding them by the swipe value's distance from the whole
 * value, and widens an area to twice the screen width.
 */
#include "gallery/ImageDisplayNoFadeCore.h"

namespace gallery {

rt::Rect ImageDisplayNoFadeCore::ExpandedArea(float screenWidth) const {
    return {-screenWidth, imgRect.y, 2 * screenWidth, imgRect.height};
}

void ImageDisplayNoFadeCore::DrawImages(rt::Gui& g, float s, int r) {
    float spacing = imgRect.width + float(distanceBetweenImages);
    // With a spacing of 220, s = 2.25 and r = 2 move the strip 55 units left.
    float x0 = imgRect.x - (s - float(r)) * spacing;
    DrawStrip(g, img, r, -numberOfImagesVisibleLeft, numberOfImagesVisibleRight, x0, spacing, imgRect,
              Axis::Horizontal);
}

}  // namespace gallery
