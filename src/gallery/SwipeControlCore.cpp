/*
 * Turns pointer and finger drags into a sliding value and a whole target value. In an update the
 * input paths run first and set touched if a drag is being followed; otherwise smoothValue glides
 * towards currentValue. A drag anchors itself in BeginDrag, follows the plane position in
 * FollowDrag and picks its target in Release, while a short pointer press may step the target
 * instead. Setup has to run again after partWidth changes, because drags use the factor derived
 * from it.
 */
#include "gallery/SwipeControlCore.h"

#include <algorithm>

namespace gallery {

SwipeControlCore::SwipeControlCore(Options options)
    : prevSmoothValue(size_t(std::max(1, options.historyLength)), 0.0f), options_(options) {}

void SwipeControlCore::Setup() {
    partFactor = ValuesPerUnit(partWidth);
    // The sliding value takes the old target before startValue replaces it, so the control glides
    // from the one to the other.
    smoothValue = float(currentValue);
    currentValue = startValue;
    // Rectangles that were already set are kept. The left one alone is tested, and both are
    // rewritten if it is all zero.
    if (options_.rectInput && IsZero(leftEdgeRectForClickSwitch)) CalculateEdgeRectsFromMouseRect();
    RepairMatrix();
}

void SwipeControlCore::CalculateEdgeRectsFromMouseRect(rt::Rect myRect) {
    SplitHalves(myRect, leftEdgeRectForClickSwitch, rightEdgeRectForClickSwitch);
}

void SwipeControlCore::WriteStartWarnings() {
    // Without rectangle input StepOnTap does nothing, so a warning about edge clicks would not
    // apply.
    if (options_.rectInput) SwipeBase::WriteStartWarnings();
}

// The test is made in plane units, after ToPlane, so the rectangle follows the display's
// transform.
bool SwipeControlCore::PressStartsDrag(rt::Vec2) { return mouseRect.Contains(tPos); }

void SwipeControlCore::Update() {
    if (!controlEnabled) return;
    touched = false;
    if (allowInput && input_) {
        PointerPath(*input_);
        if (options_.fingerPath) FingerPath(*input_);
    }
    // The step is taken during drags too, so the first glide after a release does not count the
    // drag's whole duration.
    float dt = TakeRealStep();
    if (!touched)
        smoothValue = DampedStep(smoothValue, float(currentValue), xVelocity, kGlideSmoothSeconds, maxSpeed, dt);
}

void SwipeControlCore::PointerPath(const rt::Input& input) {
    // The frame of the release has to pass as well, or the drag would never be settled.
    if (!input.pointerHeld() && !input.pointerUp()) return;
    // A finger that drives the pointer is followed by the finger path, where there is one.
    if (options_.fingerPath && !input.pointerFromMouse() && input.pointerFinger() >= 0) return;
    rt::Vec2 screen = input.pointerPosition();
    ToPlane(screen);
    if (input.pointerDown() && PressStartsDrag(screen)) mouseStartArea = 1;
    // The mark set at the press decides, so a drag goes on after the pointer leaves mouseRect.
    if (mouseStartArea != 1) return;
    touched = true;
    if (input.pointerDown()) {
        mStartPos = tPos;
        BeginDrag();
    }
    FollowDrag();
    if (input.pointerUp()) {
        // A tap is judged by the distance between press and release, not by the path between them.
        // It skips Release, so currentValue changes only if StepOnTap changes it.
        if (SqrDistance(mStartPos, tPos) < kPointerTapMaxSqUnits)
            StepOnTap();
        else
            Release();
        mouseStartArea = 0;
    }
    PushHistory(prevSmoothValue, smoothValue);
}

void SwipeControlCore::FingerPath(const rt::Input& input) {
    for (const rt::Touch& t : input.touches()) {
        // The mouse's finger is the pointer path's.
        if (t.fromMouse) continue;
        ToPlane(t.position);
        FormatVec2(tPos, line_);
        FormatRect(mouseRect, part_);
        line_ += " inside ";
        line_ += part_;
        line_ += "?";
        log().Info(line_);
        // Fingers beyond the table are not followed.
        if (t.fingerId < 0 || t.fingerId >= kFingerTableSize) continue;
        int& area = fingerStartArea[size_t(t.fingerId)];
        bool began = t.phase == rt::TouchPhase::Began;
        if (began && mouseRect.Contains(tPos)) {
            area = 1;
            log().Info("hit!");
        }
        if (area == 1) {
            touched = true;
            if (began) BeginDrag();
            FollowDrag();
            // A cancelled touch gets no release decision: currentValue stays and the value glides
            // back to it.
            if (t.phase == rt::TouchPhase::Ended) Release();
            PushHistory(prevSmoothValue, smoothValue);
        }
        if (t.phase == rt::TouchPhase::Ended || t.phase == rt::TouchPhase::Canceled) area = 0;
    }
}

void SwipeControlCore::BeginDrag() {
    // The anchor makes the first FollowDrag return the present value. With a value of 2, a factor
    // of 0.005 and x = 100 it is 2.5; moving to x = 60 then gives 2.2.
    smoothStartPos = smoothValue + tPos.x * partFactor;
    // Old entries would lend this drag the momentum of the last one.
    FillHistory(prevSmoothValue, smoothValue);
}

void SwipeControlCore::FollowDrag() {
    smoothValue = DragValue(smoothStartPos, tPos.x, partFactor, float(maxValue), kOverScrollValues);
}

void SwipeControlCore::Release() {
    // A control without a drag width takes no drags, so its releases decide nothing either.
    if (partFactor == 0.0f) return;
    float current = float(currentValue);
    // The decision works on a float copy, which is whole and within 0 to maxValue when true is
    // returned, so the cast loses nothing. On false the target stays as it was.
    if (DecideRelease(smoothValue, HistoryMean(prevSmoothValue), smoothDragOffset, float(maxValue), current, xVelocity))
        currentValue = int(current);
}

void SwipeControlCore::StepOnTap() {
    if (!options_.rectInput || !clickEdgeToSwitch) return;
    // The left rectangle wins where the two overlap, and the target stops at 0 and maxValue
    // instead of wrapping round.
    if (leftEdgeRectForClickSwitch.Contains(tPos))
        currentValue = std::max(currentValue - 1, 0);
    else if (rightEdgeRectForClickSwitch.Contains(tPos))
        currentValue = std::min(currentValue + 1, maxValue);
}

}  // namespace gallery
