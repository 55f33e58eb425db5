/*
 * Ties a row or column of images to one axis of a two-axis swipe control. Configure pushes the
 * image size, the highest index and the input area into the control, then OnGUI reads the
 * control's smoothed value back to place images and dots. Until Configure has been given a
 * control, OnGUI draws nothing.
 */
#include "gallery/ImageDisplayXYCore.h"

namespace gallery {

ImageDisplayXYCore::ImageDisplayXYCore(Options options) : GalleryDisplay(options.tint), options_(options) {}

void ImageDisplayXYCore::Configure(SwipeControlXYCore* ctrl) {
    BindServices();
    control_ = ctrl;
    if (!ctrl) return;
    DefaultImageRect();
    bool row = options_.axis == Axis::Horizontal;
    float last = float(int(img.size()) - 1);
    if (row) {
        ctrl->pxDistBetweenValues.x = imgSize.x;
        ctrl->maxValue.x = last;
        if (options_.writeUnusedAxis) {
            ctrl->pxDistBetweenValues.y = 0;
            ctrl->maxValue.y = 0;
        }
    } else {
        ctrl->pxDistBetweenValues.y = imgSize.y;
        ctrl->maxValue.y = last;
        if (options_.writeUnusedAxis) {
            ctrl->pxDistBetweenValues.x = imgSize.x;
            ctrl->maxValue.x = 0;
        }
    }
    const Units screen = ScreenUnits(engine());
    float w = screen.width, h = screen.height;
    if (row && expandInputAreaToFullWidth)
        ctrl->activeArea = {-w * 0.5f, imgRect.y, w, imgRect.height};
    else if (!row && expandInputAreaToFullHeight)
        ctrl->activeArea = {imgRect.x, -h * 0.5f, imgRect.width, h};
    else
        ctrl->activeArea = imgRect;
    // The edge halves come from the image itself, not from a widened input area. This goes before
    // Setup, which derives them from activeArea if the left one is still all zero.
    ctrl->CalculateEdgeRectsFromActiveArea(imgRect);
    ctrl->Setup();
    PlaceDotsAndCentre(row ? rt::Vec2{0, imgRect.height * 0.5f + kDotGapUnits}
                           : rt::Vec2{imgRect.width * 0.5f + kDotGapUnits, 0});
}

void ImageDisplayXYCore::OnGUI() {
    if (!control_ || !gui_) return;
    rt::Gui& g = gui();
    // The control reads input through the inverse of this matrix, so it needs the same transform
    // the images are drawn with.
    if (ApplyTransform(g)) control_->matrix = matrix;
    Axis axis = options_.axis;
    bool row = axis == Axis::Horizontal;
    float s = row ? control_->smoothValue.x : control_->smoothValue.y;
    int r = RoundToInt(s);
    int n = int(img.size());
    if (displayAll) {
        float extent = row ? imgRect.width : imgRect.height;
        float start = row ? imgRect.x : imgRect.y;
        // The whole strip shifts by s: with an extent of 200 and a start of -100, s = 1.5 puts
        // image 0 at -400.
        DrawStrip(g, img, 0, 0, n - 1, start - s * extent, extent, imgRect, axis);
    } else {
        // The fraction is signed: s = 1.75 gives r = 2 and -0.25.
        DrawCrossFade(g, img, r, s - float(r), imgRect, axis, tint_);
    }
    DrawDots(g, dot, dotSize, dotRelativeCenterPos, n, r, axis);
    if (debug) DrawDebug(g, *control_, control_->activeArea, "activeArea", options_.edgeBoxes);
}

}  // namespace gallery
