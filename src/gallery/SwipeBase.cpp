/*
 * Runs the part of a swipe control's life that does not depend on its number of axes. Awake
 * fetches the services, Start launches a routine that warns, waits and calls the derived Setup,
 * and the derived updates then use ToPlane and TakeRealStep. Input and drawing services may be
 * absent, so they are tested before use.
 */
#include "gallery/SwipeBase.h"

namespace gallery {

void SwipeBase::Awake() {
    input_ = engine().Get<rt::Input>();
    gui_ = engine().Get<rt::Gui>();
}

void SwipeBase::Start() { StartRoutine(StartUp()); }

rt::Routine SwipeBase::StartUp() {
    WriteStartWarnings();
    co_await rt::WaitSeconds(kSetupDelaySeconds);
    // The switch is read after the wait, so it can still be set during the delay.
    if (!skipAutoSetup) Setup();
}

void SwipeBase::WriteStartWarnings() {
    if (clickEdgeToSwitch && !allowInput)
        log().Warning("You have enabled clickEdgeToSwitch, but it will not work because allowInput is disabled!");
}

void SwipeBase::SetEdgeRects(rt::Rect leftRect, rt::Rect rightRect) {
    leftEdgeRectForClickSwitch = leftRect;
    rightEdgeRectForClickSwitch = rightRect;
}

void SwipeBase::ToPlane(rt::Vec2 screen) {
    // Pixels become units first, because the height used for the vertical flip is in units as
    // well.
    const Units units = ScreenUnits(engine());
    tPos = ScreenToPlane(units.FromPixels(screen), units.height, matrix.Inverse(), pos);
}

float SwipeBase::TakeRealStep() {
    float now = float(time().realtime);
    float dt = now - realtimeStamp;
    // Moving the stamp makes consecutive calls measure adjoining spans, so one update should call
    // this once.
    realtimeStamp = now;
    return dt;
}

void SwipeBase::RepairMatrix() {
    // An all-zero matrix has no inverse, and ToPlane needs one.
    if (IsZero(matrix)) matrix = rt::Mat4::Identity();
}

void SwipeBase::OnGUI() {
    if (!debug || !gui_) return;
    rt::Gui& gui = *gui_;
    if (input_ && input_->touchCount() > 0) {
        const rt::Touch& t = input_->GetTouch(0);
        labelText_ = "pos : ";
        FormatVec3(pos, partText_);
        labelText_ += partText_;
        labelText_ += "\ntPos: ";
        FormatVec2(tPos, partText_);
        labelText_ += partText_;
        const Units units = ScreenUnits(engine());
        rt::Vec2 p = units.FromPixels(t.position);
        // The label uses top-down coordinates, hence the flipped y; it sits 15 units right of the
        // finger and 60 above it.
        gui.Label({p.x + 15, units.height - p.y - 60, 200, 100}, labelText_);
    }
    if (const rt::Rect* area = DebugArea()) {
        gui.matrix = ScreenUnits(engine()).ToGui(matrix);
        gui.Box(*area);
    }
}

}  // namespace gallery
