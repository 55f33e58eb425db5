/*
 * Turns a tap into a short rising label that shows the seconds lost. Scene start finds the plate's
 * rectangle and canvas and hides the plate; each tap then writes the text and starts a routine
 * that moves the plate frame by frame. Overlapping routines share the one plate and use a running
 * number to settle which of them still owns it.
 */
#include "picturegame/HOGMissMark.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "picturegame/HOGGameController.h"

namespace picturegame {

RT_REGISTER(HOGMissMark) {
    c.Field("plate", &HOGMissMark::plate);
    c.Field("mark", &HOGMissMark::mark);
}

void HOGMissMark::Start() {
    input_ = engine().Get<rt::Input>();
    controller_ = engine().FindObjectOfType<HOGGameController>();
    if (!plate) return;
    rect_ = plate->GetComponent<rt::UiRect>();
    for (const rt::SceneObject* o = plate; o && !canvas_; o = o->parent()) canvas_ = o->GetComponent<rt::Canvas>();
    plate->SetActive(false);
}

void HOGMissMark::OnTap() {
    if (!mark || !rect_ || !canvas_ || !input_) return;
    // The press that landed here: a finger's, or else the pointer's.
    rt::Vec2 at = input_->pointerDownPosition();
    for (int i = 0; i < input_->touchCount(); ++i)
        if (input_->GetTouch(i).phase == rt::TouchPhase::Began) at = input_->GetTouch(i).position;
    float loss = controller_ ? controller_->timeLoss : 1.0f;
    mark->text = "-" + std::to_string(int(std::lround(loss))) + " s";
    // The division turns the tap's position into canvas units: at a scale factor of 2, x 300
    // becomes 150.
    StartRoutine(Rise(at / canvas_->ScaleFactor()));
}

rt::Routine HOGMissMark::Rise(rt::Vec2 from) {
    const int mine = ++shown_;
    rect_->anchorMin = rect_->anchorMax = {0, 0};
    // The whole mark stays on the screen, also for a tap at its edge.
    rt::Vec2 half = rect_->sizeDelta * 0.5f, screen = canvas_->Size();
    from.x = std::clamp(from.x, half.x, screen.x - half.x);
    // The upper limit leaves room for the rise: with a canvas 600 high and a half height of 20,
    // the mark starts at 540 at most and ends by 580.
    from.y = std::clamp(from.y, half.y, screen.y - half.y - kRiseUnits);
    plate->SetActive(true);
    const double start = time().time;
    for (;;) {
        float t = float(time().time - start);
        if (t >= kShowSeconds || mine != shown_) break;
        rect_->anchoredPosition = {from.x, from.y + kRiseUnits * t / kShowSeconds};
        co_await rt::NextFrame();
    }
    // An older routine must not hide the plate, which by now shows a newer mark.
    if (mine == shown_) plate->SetActive(false);
}

}  // namespace picturegame
