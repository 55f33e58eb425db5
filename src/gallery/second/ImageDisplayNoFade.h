#pragma once
// The second set's image strip without fading.
#include "gallery/ImageDisplayNoFadeCore.h"
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class ImageDisplayNoFade : public gallery::ImageDisplayNoFadeCore {
    RT_COMPONENT(ImageDisplayNoFade)
public:
    SwipeControl* swipeCtrl = nullptr;

    ImageDisplayNoFade() : ImageDisplayNoFadeCore(gallery::TintMode::KeepColor) {}
    void Awake() override;
};

}  // namespace gallery2
