#pragma once
// The cross-fading image gallery of both script sets, driven by a one-axis swipe control.
// The strip without fading reuses its set-up and pass, changing how the images are laid out.
#include "gallery/DisplayCore.h"
#include "gallery/SwipeControlCore.h"

namespace gallery {

class ImageDisplayCore : public GalleryDisplay {
public:
    bool expandInputAreaToFullWidth = false;

    void OnGUI() override;

protected:
    using GalleryDisplay::GalleryDisplay;
    // Set-up at load: configures `ctrl` for the images and lays the display out.
    void Configure(SwipeControlCore* ctrl);
    // Plane units of drag per image.
    virtual float DragWidth() const { return imgSize.x; }
    // The input band of `expandInputAreaToFullWidth`.
    virtual rt::Rect ExpandedArea(float screenWidth) const;
    // The images at position `s`, rounded `r`.
    virtual void DrawImages(rt::Gui& g, float s, int r);

    SwipeControlCore* control_ = nullptr;
};

template <class T> void DescribeImageDisplay(rt::ClassInfo<T>& c) {
    DescribeGalleryDisplay(c);
    c.Field("expandInputAreaToFullWidth", &ImageDisplayCore::expandInputAreaToFullWidth);
}

}  // namespace gallery
