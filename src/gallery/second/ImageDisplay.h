#pragma once
// The second set's cross-fading gallery; opacities change only the alpha of the current tint.
#include "gallery/ImageDisplayCore.h"
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class ImageDisplay : public gallery::ImageDisplayCore {
    RT_COMPONENT(ImageDisplay)
public:
    SwipeControl* swipeCtrl = nullptr;

    ImageDisplay() : ImageDisplayCore(gallery::TintMode::KeepColor) {}
    void Awake() override;
};

}  // namespace gallery2
