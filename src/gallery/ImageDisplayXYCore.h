#pragma once
// The two-axis galleries of both script sets: images in a row driven by the x axis of a
// two-axis swipe control, or in a column driven by its y axis, cross-fading or drawn all as a
// strip. The axis and the set's habits are configuration.
#include "gallery/DisplayCore.h"
#include "gallery/SwipeControlXYCore.h"

namespace gallery {

class ImageDisplayXYCore : public GalleryDisplay {
public:
    struct Options {
        Axis axis = Axis::Horizontal;
        TintMode tint = TintMode::White;
        // Set-up also writes the step and the maximum of the axis the display does not read.
        bool writeUnusedAxis = true;
        // The debug overlay outlines the control's edge rectangles.
        bool edgeBoxes = true;
    };

    // The input band spans the screen: the width for a row, the height for a column.
    bool expandInputAreaToFullWidth = false;
    bool expandInputAreaToFullHeight = false;
    bool displayAll = false;

    void OnGUI() override;

protected:
    explicit ImageDisplayXYCore(Options options);
    void Configure(SwipeControlXYCore* ctrl);

    SwipeControlXYCore* control_ = nullptr;

private:
    Options options_;
};

template <class T> void DescribeImageDisplayXY(rt::ClassInfo<T>& c) {
    DescribeGalleryDisplay(c);
    c.Field("displayAll", &ImageDisplayXYCore::displayAll);
}

}  // namespace gallery
