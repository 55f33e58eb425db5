/*
 * Turns pointer positions on a pad into a stick value. Start hooks Follow to the pad's down and
 * drag events, and Update writes the last value every frame, so a finger held still keeps
 * steering.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"

namespace rt {

RT_REGISTER(Joystick) {
    c.Field("knob", &Joystick::knob);
    c.Field("radius", &Joystick::radius);
    c.Field("horizontalKey", &Joystick::horizontalKey);
    c.Field("verticalKey", &Joystick::verticalKey);
}

void Joystick::Start() {
    pad_ = object()->GetComponent<UiRect>();
    knobRect_ = knob ? knob->GetComponent<UiRect>() : nullptr;
    canvas_ = object()->GetComponentInParent<Canvas>();
    if (!horizontalKey.empty()) horizontal_ = store().Resolve(horizontalKey);
    if (!verticalKey.empty()) vertical_ = store().Resolve(verticalKey);
    auto* trigger = object()->GetComponent<EventTrigger>();
    if (!trigger) trigger = object()->AddComponent<EventTrigger>();
    trigger->Add(PointerEventType::Down, [this](const PointerEvent& e) { Follow(e.position); });
    trigger->Add(PointerEventType::Drag, [this](const PointerEvent& e) { Follow(e.position); });
    trigger->Add(PointerEventType::Up, [this](const PointerEvent&) {
        value_ = {};
        if (knobRect_) knobRect_->anchoredPosition = {};
    });
}

void Joystick::Follow(Vec2 screen) {
    // The negated comparison also stops a NaN radius before it reaches the divisions below.
    if (!pad_ || !(radius > 0)) return;
    float scale = canvas_ ? canvas_->ScaleFactor() : 1.0f;
    if (!(scale > 0)) return;
    Vec2 d = (screen - pad_->ScreenCenter()) / scale;  // canvas units
    float len = d.Length();
    // Past the rim only the length is cut and the direction stays: with radius 60 an offset of
    // (90, 120), length 150, becomes (36, 48), and the value (0.6, 0.8).
    if (len > radius) d = d * (radius / len);
    value_ = d / radius;
    if (knobRect_) knobRect_->anchoredPosition = d;
}

void Joystick::Update() {
    store().SetFloat(horizontal_, value_.x);
    store().SetFloat(vertical_, value_.y);
}

}  // namespace rt
