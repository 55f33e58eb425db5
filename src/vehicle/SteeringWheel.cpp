/*
 * Converts pointer movement round the wheel image into a steering angle. Press, drag and release
 * events change wheelAngle as they arrive, while Update eases it back when the wheel is free,
 * turns the image and sends the value on. Each drag applies the change since wheelPrevAngle, so a
 * press has to set that reference first.
 */
#include "vehicle/SteeringWheel.h"

#include <cmath>

RT_REGISTER(SteeringWheel) {
    c.Field("UI_Element", &SteeringWheel::UI_Element);
    c.Field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    c.Field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
    c.Field("wheelAngle", &SteeringWheel::wheelAngle);
    c.Field("InputController", &SteeringWheel::InputController);
}

void SteeringWheel::Start() {
    steerInputOp_ = rt::InternOp("SteerInput");
    if (!UI_Element) return;
    rt::SceneObject* wheel = UI_Element->object();
    auto* trigger = wheel->GetComponent<rt::EventTrigger>();
    if (!trigger) trigger = wheel->AddComponent<rt::EventTrigger>();
    trigger->Add(rt::PointerEventType::Down, [this](const rt::PointerEvent& e) { PressEvent(e.position); });
    trigger->Add(rt::PointerEventType::Drag, [this](const rt::PointerEvent& e) { DragEvent(e.position); });
    trigger->Add(rt::PointerEventType::Up, [this](const rt::PointerEvent& e) { ReleaseEvent(e.position); });

    TakeCentre();
}

void SteeringWheel::TakeCentre() {
    auto* rect = UI_Element ? UI_Element->object()->GetComponent<rt::UiRect>() : nullptr;
    if (!rect) return;
    rt::Vec2 corners[4];  // bottom left, top left, top right, bottom right
    rect->ScreenCorners(corners);
    float width = corners[2].x - corners[0].x;
    float height = corners[2].y - corners[0].y;
    centerPoint = {corners[0].x + width * 0.5f, corners[2].y - height * 0.5f};
}

void SteeringWheel::Update() {
    if (!wheelBeingHeld && std::fabs(wheelAngle) > kStraightDeg) {
        float d = wheelReleasedSpeed * time().deltaTime;
        // A step larger than the angle left ends at exactly 0 instead of swinging past it: at 200
        // degrees per second and a 0.02 s frame the step is 4, so 3 degrees left becomes 0.
        if (std::fabs(d) > std::fabs(wheelAngle))
            wheelAngle = 0;
        else if (wheelAngle > 0)
            wheelAngle -= d;
        else
            wheelAngle += d;
    }
    if (UI_Element) UI_Element->object()->SetLocalEulerAngles({0, 0, -wheelAngle});
    if (InputController) InputController->SendMessage(steerInputOp_, GetClampedValue());
}

float SteeringWheel::PointerAngle(rt::Vec2 pointer) const {
    rt::Vec2 d = pointer - centerPoint;
    float len = d.Length();
    // A pointer exactly on the centre has no direction, and the division below would be by zero.
    if (len <= 0) return 0;
    float cosine = rt::Clamp(d.y / len, -1.0f, 1.0f);  // dot with the up direction (0, 1)
    return std::acos(cosine) * rt::kRadToDeg;
}

void SteeringWheel::PressEvent(rt::Vec2 pointer) {
    TakeCentre();
    wheelBeingHeld = true;
    wheelPrevAngle = PointerAngle(pointer);
}

// Moving clockwise on the right from 30 to 50 degrees adds 20; on the left, clockwise from 150 to
// 130 also adds 20.
void SteeringWheel::DragEvent(rt::Vec2 pointer) {
    float a = PointerAngle(pointer);
    if ((pointer - centerPoint).Length() > kDeadRadiusPx) {
        // The angle is unsigned, so the right half turns the wheel one way and the left half
        // the other: a circular drag turns it consistently.
        if (pointer.x > centerPoint.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    wheelAngle = rt::Clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated even inside the dead radius, so the wheel does not jump when the pointer moves out
    // again.
    wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(rt::Vec2 pointer) {
    DragEvent(pointer);
    wheelBeingHeld = false;
}
