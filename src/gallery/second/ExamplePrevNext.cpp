/*
 * Draws two buttons in the control's own plane and steps its currentValue directly, with no motion
 * code here. OnGUI draws nothing until Awake has found both the control and the GUI.
 */
#include "gallery/second/ExamplePrevNext.h"

#include "gallery/DisplayCore.h"

namespace gallery2 {

namespace {
// Button rectangles in the gallery's plane.
constexpr rt::Rect kPreviousRect{-150, 95, 80, 30};
// Mirrors the other button about the plane's centre: -150 to -70 on the left, 70 to 150 on the
// right.
constexpr rt::Rect kNextRect{70, 95, 80, 30};
const std::string kPreviousText = "Previous";
const std::string kNextText = "Next";
}  // namespace

RT_REGISTER_NAMED(ExamplePrevNext, Gallery2ExamplePrevNext, "gallery2.ExamplePrevNext") {
    c.Field("swipeCtrl", &ExamplePrevNext::swipeCtrl);
}

void ExamplePrevNext::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    gui_ = engine().Get<rt::Gui>();
}

void ExamplePrevNext::OnGUI() {
    if (!swipeCtrl || !gui_) return;
    rt::Gui& gui = *gui_;
    gui.matrix = gallery::ScreenUnits(engine()).ToGui(swipeCtrl->matrix);
    if (swipeCtrl->currentValue == 0) gui.enabled = false;
    if (gui.Button(kPreviousRect, kPreviousText)) --swipeCtrl->currentValue;
    // The enabled flag belongs to the shared GUI, so it is restored after each button; otherwise
    // "Next" would be disabled at value 0 too.
    gui.enabled = true;
    if (swipeCtrl->currentValue == swipeCtrl->maxValue) gui.enabled = false;
    if (gui.Button(kNextRect, kNextText)) ++swipeCtrl->currentValue;
    gui.enabled = true;
}

}  // namespace gallery2
