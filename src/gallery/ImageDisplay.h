#pragma once
// The main set's cross-fading gallery; opacities are set on white.
#include "gallery/ImageDisplayCore.h"
#include "gallery/SwipeControl.h"

namespace gallery {

class ImageDisplay : public ImageDisplayCore {
    RT_COMPONENT(ImageDisplay)
public:
    SwipeControl* swipeCtrl = nullptr;

    ImageDisplay() : ImageDisplayCore(TintMode::White) {}
    void Awake() override;
};

}  // namespace gallery
