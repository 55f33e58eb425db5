/*
 * Follows touches on two axes at once and glides both when no finger is being followed. Follow
 * marks a finger that comes down inside activeArea, then drags, taps or releases according to its
 * distance from the touch-down point. The per-axis steps are written once and work on an Axis, a
 * bundle of references and copies built afresh from the fields for a call. Setup has to run again
 * after pxDistBetweenValues changes, since drags use the factors derived from it.
 */
#include "gallery/SwipeControlXYCore.h"

#include <algorithm>

namespace gallery {

namespace {
constexpr size_t kHistoryLength = 5;
}

SwipeControlXYCore::SwipeControlXYCore(Options options)
    : fingerStartArea(size_t(std::max(0, options.fingerTableSize)), 0),
      fingerStartPos(kFingerStartPosCount),
      prevSmoothValueX(kHistoryLength, 0.0f),
      prevSmoothValueY(kHistoryLength, 0.0f),
      options_(options) {}

SwipeControlXYCore::Axis SwipeControlXYCore::AxisX() {
    // The values are matched to Axis by position, so their order must be that of its members.
    // Value, anchor, history, velocity and target are references, so the helpers write straight
    // into the control.
    return {smoothValue.x,    smoothStartPos.x, partFactor.x,   maxValue.x, smoothDragOffset.x,
            prevSmoothValueX, xVelocity,        currentValue.x, maxSpeed.x};
}

SwipeControlXYCore::Axis SwipeControlXYCore::AxisY() {
    return {smoothValue.y,    smoothStartPos.y, partFactor.y,   maxValue.y, smoothDragOffset.y,
            prevSmoothValueY, yVelocity,        currentValue.y, maxSpeed.y};
}

void SwipeControlXYCore::WriteStartWarnings() {
    SwipeBase::WriteStartWarnings();
    if (pxDistBetweenValues.x == 0 && pxDistBetweenValues.y == 0)
        log().Warning("pxDistBetweenValues is zero - you won't be able to swipe with this setting...");
}

void SwipeControlXYCore::Setup() {
    partFactor = {ValuesPerUnit(pxDistBetweenValues.x), ValuesPerUnit(pxDistBetweenValues.y)};
    // The sliding value starts from the old target, rounded, and then glides to startValue.
    smoothValue = {RoundHalfEven(currentValue.x), RoundHalfEven(currentValue.y)};
    currentValue = startValue;
    if (IsZero(leftEdgeRectForClickSwitch)) CalculateEdgeRectsFromActiveArea();
    RepairMatrix();
}

void SwipeControlXYCore::CalculateEdgeRectsFromActiveArea(rt::Rect myRect) {
    SplitHalves(myRect, leftEdgeRectForClickSwitch, rightEdgeRectForClickSwitch);
}

void SwipeControlXYCore::Update() {
    if (!controlEnabled) return;
    touched = false;
    if (allowInput && input_)
        for (const rt::Touch& t : input_->touches()) Follow(t);
    // Taken during drags as well, so that the time spent dragging is not added to the first glide
    // step.
    float dt = TakeRealStep();
    if (!touched) {
        Glide(AxisX(), dt);
        Glide(AxisY(), dt);
    }
}

void SwipeControlXYCore::Follow(const rt::Touch& t) {
    ToPlane(t.position);
    // Fingers beyond the table are not followed.
    if (t.fingerId < 0 || size_t(t.fingerId) >= fingerStartArea.size()) return;
    size_t id = size_t(t.fingerId);
    bool began = t.phase == rt::TouchPhase::Began;
    // The area is tested at touch-down alone; a finger that slides in later is not followed, and
    // one that slides out still is.
    if (began && activeArea.Contains(tPos)) {
        fingerStartArea[id] = 1;
        fingerStartPos[id] = tPos;
        if (options_.logHit) log().Info("hit!");
    }
    if (fingerStartArea[id] == 1) {
        touched = true;
        if (began) {
            // Both axes are anchored at the touch-down point, so once the dead zone is left the
            // value reflects the full distance moved.
            BeginDrag(AxisX(), tPos.x);
            BeginDrag(AxisY(), tPos.y);
        }
        float moved = SqrDistance(fingerStartPos[id], tPos);
        // A finger 9 units across and 12 down has moved 225 squared, which is not above the limit,
        // so the value stays put.
        if (moved > kDeadZoneSqUnits) {
            Drag(AxisX(), tPos.x);
            Drag(AxisY(), tPos.y);
        }
        if (t.phase == rt::TouchPhase::Ended) {
            // With a tap limit of 100, a touch ending 12 units away (144 squared) is no tap. It
            // goes to Release although the value has not followed it; the history then equals the
            // value, so there is no momentum.
            if (moved < options_.tapMaxSqUnits) {
                selected = !selected;
            } else {
                Release(AxisX());
                Release(AxisY());
            }
        }
        PushHistory(prevSmoothValueX, smoothValue.x);
        PushHistory(prevSmoothValueY, smoothValue.y);
    }
    // Clearing the mark frees the id for a later touch. A cancelled touch gets here without a
    // release, so both axes glide back to their targets.
    if (t.phase == rt::TouchPhase::Ended || t.phase == rt::TouchPhase::Canceled) fingerStartArea[id] = 0;
}

void SwipeControlXYCore::BeginDrag(Axis a, float plane) {
    a.start = a.smooth + plane * a.factor;
    FillHistory(a.history, a.smooth);
}

void SwipeControlXYCore::Drag(Axis a, float plane) const {
    // The method can be const because it writes through the reference in the Axis and reads only
    // bufferZone from the control.
    a.smooth = DragValue(a.start, plane, a.factor, a.max, bufferZone);
}

void SwipeControlXYCore::Release(Axis a) {
    // An axis without a drag width takes no drags, so its releases decide nothing either.
    if (a.factor == 0.0f) return;
    // The result can be ignored: current and velocity are references, changed only when a new
    // target is decided.
    DecideRelease(a.smooth, HistoryMean(a.history), a.deadBand, a.max, a.current, a.velocity);
}

void SwipeControlXYCore::Glide(Axis a, float dt) {
    a.smooth = DampedStep(a.smooth, a.current, a.velocity, kGlideSmoothSeconds, a.speed, dt);
}

}  // namespace gallery
