#pragma once
// The main set's credits roll; opacities on white, the end test in double precision.
#include "gallery/CreditsDisplayCore.h"
#include "gallery/SwipeControl.h"

namespace gallery {

class CreditsDisplay : public CreditsDisplayCore {
    RT_COMPONENT(CreditsDisplay)
public:
    SwipeControl* swipeCtrl = nullptr;

    CreditsDisplay() : CreditsDisplayCore({.tint = TintMode::White, .singlePrecisionStop = false}) {}
    void Awake() override;
};

}  // namespace gallery
