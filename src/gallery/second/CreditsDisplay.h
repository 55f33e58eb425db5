#pragma once
// The second set's credits roll: opacities keep the tint's colour, the end test is in single
// precision.
#include "gallery/CreditsDisplayCore.h"
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class CreditsDisplay : public gallery::CreditsDisplayCore {
    RT_COMPONENT(CreditsDisplay)
public:
    SwipeControl* swipeCtrl = nullptr;

    CreditsDisplay() : CreditsDisplayCore({.tint = gallery::TintMode::KeepColor, .singlePrecisionStop = true}) {}
    void Awake() override;
};

}  // namespace gallery2
