/*
 * Runs a vertical roll of pages off the real-time clock. Configure prepares the control's size,
 * range and input area before Setup; each OnGUI then writes the page due as the control's target
 * and draws from its smoothed position.
 */
#include "gallery/CreditsDisplayCore.h"

#include <cmath>

namespace gallery {

void CreditsDisplayCore::Configure(SwipeControlCore* ctrl) {
    gui_ = engine().Get<rt::Gui>();
    control_ = ctrl;
    if (!ctrl) return;
    if (centerMatrixOnScreen) {
        const Units screen = ScreenUnits(engine());
        matrixPosition = CenteredOnScreen(matrixPosition, screen.width, screen.height);
    }
    if (IsZero(myRect)) myRect = CenteredRect(imgSize);
    ctrl->partWidth = imgSize.x;
    ctrl->maxValue = int(img.size()) - 1;
    ctrl->SetMouseRect(myRect);
    ctrl->Setup();
}

bool CreditsDisplayCore::PastTheEnd(float s, int maxValue) const {
    if (options_.singlePrecisionStop) return s > float(maxValue) + float(kEndMarginValues);
    return double(s) > double(maxValue) + kEndMarginValues;
}

void CreditsDisplayCore::OnGUI() {
    if (!control_ || !gui_) return;
    rt::Gui& gui = *gui_;
    control_->matrix = DisplayMatrix(matrixPosition, matrixAngle, quat);
    gui.matrix = ScreenUnits(engine()).ToGui(control_->matrix);

    // The page is a function of the real-time clock alone: -1, 0 ... maxValue + 1, then again.
    double cycle = double(control_->maxValue) + 2.0;
    if (cycle <= 0) return;
    double t = time().realtime * kPagesPerSecond;
    // With five pages the cycle is 6: at 10 s t is 4 and page index 3 is due, and at 15 s t is 6
    // and wraps to -1.
    double r = t - std::floor(t / cycle) * cycle;
    control_->currentValue = int(std::nearbyint(r)) - 1;

    int c = control_->currentValue;
    float s = control_->smoothValue;
    // The target maxValue + 1 has no picture, so the last page fades out as the previous neighbour
    // until this test stops it.
    if (c < 0 || PastTheEnd(s, control_->maxValue)) return;
    DrawCrossFade(gui, img, c, s - float(c), myRect, Axis::Vertical, options_.tint);
}

}  // namespace gallery
