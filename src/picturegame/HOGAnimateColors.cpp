/*
 * Blends a label and a picture towards a target colour each frame and moves the target along the
 * list on a timer. Pausing puts back entry 0 but leaves the index and the countdown alone, so
 * cycling resumes where it stopped.
 */
#include "picturegame/HOGAnimateColors.h"

#include "engine/ui/Ui.h"

namespace picturegame {

RT_REGISTER(HOGAnimateColors) {
    c.Field("colorList", &HOGAnimateColors::colorList);
    c.Field("colorIndex", &HOGAnimateColors::colorIndex);
    c.Field("changeTime", &HOGAnimateColors::changeTime);
    c.Field("changeTimeCount", &HOGAnimateColors::changeTimeCount);
    c.Field("changeSpeed", &HOGAnimateColors::changeSpeed);
    c.Field("isPaused", &HOGAnimateColors::isPaused);
    c.Field("isLooping", &HOGAnimateColors::isLooping);
    c.Op("SetColor", &HOGAnimateColors::SetColor);
}

void HOGAnimateColors::Awake() {
    label_ = object()->GetComponent<rt::Text>();
    picture_ = Picture::Of(object());
}

void HOGAnimateColors::Start() { SetColor(); }

void HOGAnimateColors::SetColor() {
    if (colorList.empty()) return;
    if (label_) label_->color = colorList[0];
    picture_.SetColor(colorList[0]);
}

// With three colours the index runs 0, 1, 2 and then returns to 0 when looping, or stays at 2.
void HOGAnimateColors::NextColor() {
    if (colorIndex + 1 < int(colorList.size()))
        ++colorIndex;
    else if (isLooping)
        colorIndex = 0;
}

void HOGAnimateColors::Update() {
    if (isPaused) {
        SetColor();
        return;
    }
    float dt = time().deltaTime;
    if (changeTime > 0) {
        // With the default count of 0, the first unpaused frame already moves on to the next
        // colour.
        if (changeTimeCount <= 0) {
            changeTimeCount = changeTime;
            NextColor();
        } else {
            changeTimeCount -= dt;
        }
    }
    // An empty list or an index set outside it in the scene leaves the colours untouched.
    if (colorIndex < 0 || colorIndex >= int(colorList.size())) return;
    rt::Color target = colorList[size_t(colorIndex)];
    // Clamped so that a long frame lands on the target instead of overshooting it.
    float t = rt::Clamp01(changeSpeed * dt);
    if (label_) label_->color = rt::Lerp(label_->color, target, t);
    if (picture_.valid()) picture_.SetColor(rt::Lerp(picture_.color(), target, t));
}

}  // namespace picturegame
