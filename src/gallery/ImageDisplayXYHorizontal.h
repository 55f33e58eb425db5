#pragma once
// The main set's row gallery on the x axis of a two-axis control; its set-up also sets the
// unused vertical step and maximum to 0.
#include "gallery/ImageDisplayXYCore.h"
#include "gallery/SwipeControlXY.h"

namespace gallery {

class ImageDisplayXYHorizontal : public ImageDisplayXYCore {
    RT_COMPONENT(ImageDisplayXYHorizontal)
public:
    SwipeControlXY* swipeCtrl = nullptr;

    ImageDisplayXYHorizontal()
        : ImageDisplayXYCore(
              {.axis = Axis::Horizontal, .tint = TintMode::White, .writeUnusedAxis = true, .edgeBoxes = true}) {}
    void Awake() override;
};

}  // namespace gallery
