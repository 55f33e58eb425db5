/*
 * Connects a swipe control to a row of images. Configure gives the control its range and input
 * areas; each OnGUI passes the transform back to it, then draws images and dots from its smoothed
 * position.
 */
#include "gallery/ImageDisplayCore.h"

namespace gallery {

void ImageDisplayCore::Configure(SwipeControlCore* ctrl) {
    BindServices();
    control_ = ctrl;
    if (!ctrl) return;
    // Comes first because the input area, edge areas and dots all derive from imgRect.
    DefaultImageRect();
    ctrl->partWidth = DragWidth();
    ctrl->maxValue = int(img.size()) - 1;
    ctrl->SetMouseRect(expandInputAreaToFullWidth ? ExpandedArea(ScreenUnits(engine()).width) : imgRect);
    ctrl->CalculateEdgeRectsFromMouseRect(imgRect);
    ctrl->Setup();
    PlaceDotsAndCentre({0, imgRect.height * 0.5f + kDotGapUnits});
}

rt::Rect ImageDisplayCore::ExpandedArea(float screenWidth) const {
    return {-screenWidth * 0.5f, imgRect.y, screenWidth, imgRect.height};
}

void ImageDisplayCore::DrawImages(rt::Gui& g, float s, int r) {
    DrawCrossFade(g, img, r, s - float(r), imgRect, Axis::Horizontal, tint_);
}

void ImageDisplayCore::OnGUI() {
    if (!control_ || !gui_) return;
    rt::Gui& g = gui();
    // The control reads input through this matrix, so it must follow each rebuild.
    if (ApplyTransform(g)) control_->matrix = matrix;
    float s = control_->smoothValue;
    // Rounding to the nearest image keeps the fade offset within half an image.
    int r = RoundToInt(s);
    DrawImages(g, s, r);
    DrawDots(g, dot, dotSize, dotRelativeCenterPos, int(img.size()), r, Axis::Horizontal);
    if (debug) DrawDebug(g, *control_, control_->mouseRect, "mouseRect", true);
}

}  // namespace gallery
