#pragma once
// The second set's row gallery on the x axis of a two-axis control; its set-up leaves the
// vertical step and maximum alone, and opacities keep the tint's colour.
#include "gallery/ImageDisplayXYCore.h"
#include "gallery/second/SwipeControlXY.h"

namespace gallery2 {

class ImageDisplayXYHorizontal : public gallery::ImageDisplayXYCore {
    RT_COMPONENT(ImageDisplayXYHorizontal)
public:
    SwipeControlXY* swipeCtrl = nullptr;

    ImageDisplayXYHorizontal()
        : ImageDisplayXYCore({.axis = gallery::Axis::Horizontal,
                              .tint = gallery::TintMode::KeepColor,
                              .writeUnusedAxis = false,
                              .edgeBoxes = true}) {}
    void Awake() override;
};

}  // namespace gallery2
