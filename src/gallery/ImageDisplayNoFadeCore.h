#pragma once
// The image strip without fading of both script sets: several images side by side with a gap,
// sliding under a one-axis swipe control.
#include "gallery/ImageDisplayCore.h"

namespace gallery {

class ImageDisplayNoFadeCore : public ImageDisplayCore {
public:
    int numberOfImagesVisibleLeft = 1;
    int numberOfImagesVisibleRight = 3;
    int distanceBetweenImages = 0;

protected:
    using ImageDisplayCore::ImageDisplayCore;
    float DragWidth() const override { return imgSize.x + float(distanceBetweenImages); }
    rt::Rect ExpandedArea(float screenWidth) const override;
    void DrawImages(rt::Gui& g, float s, int r) override;
};

template <class T> void DescribeImageDisplayNoFade(rt::ClassInfo<T>& c) {
    DescribeImageDisplay(c);
    c.Field("numberOfImagesVisibleLeft", &ImageDisplayNoFadeCore::numberOfImagesVisibleLeft);
    c.Field("numberOfImagesVisibleRight", &ImageDisplayNoFadeCore::numberOfImagesVisibleRight);
    c.Field("distanceBetweenImages", &ImageDisplayNoFadeCore::distanceBetweenImages);
}

}  // namespace gallery
