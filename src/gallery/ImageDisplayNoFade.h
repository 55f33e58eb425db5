#pragma once
// The main set's image strip without fading.
#include "gallery/ImageDisplayNoFadeCore.h"
#include "gallery/SwipeControl.h"

namespace gallery {

class ImageDisplayNoFade : public ImageDisplayNoFadeCore {
    RT_COMPONENT(ImageDisplayNoFade)
public:
    SwipeControl* swipeCtrl = nullptr;

    ImageDisplayNoFade() : ImageDisplayNoFadeCore(TintMode::White) {}
    void Awake() override;
};

}  // namespace gallery
