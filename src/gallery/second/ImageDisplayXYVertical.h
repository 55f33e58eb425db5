#pragma once
// The second set's column gallery on the y axis of a two-axis control; its set-up leaves the
// horizontal step and maximum alone, its debug overlay shows the edge boxes, and opacities
// keep the tint's colour.
#include "gallery/ImageDisplayXYCore.h"
#include "gallery/second/SwipeControlXY.h"

namespace gallery2 {

class ImageDisplayXYVertical : public gallery::ImageDisplayXYCore {
    RT_COMPONENT(ImageDisplayXYVertical)
public:
    SwipeControlXY* swipeCtrl = nullptr;

    ImageDisplayXYVertical();
    void Awake() override;
};

}  // namespace gallery2
