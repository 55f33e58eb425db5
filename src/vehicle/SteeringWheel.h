#pragma once
// The on-screen steering wheel: a wheel image turned by dragging a finger round its centre,
// returning to straight when let go, and reporting its turn as a steering value from -1 to 1
// to the driving controls every frame.
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class SteeringWheel : public rt::Script {
    RT_COMPONENT(SteeringWheel)
public:
    static constexpr float kDeadRadiusPx = 20.0f;  // drags this close to the centre turn nothing
    static constexpr float kStraightDeg = 1e-5f;   // a turn this small counts as straight

    rt::Image* UI_Element = nullptr;             // the wheel image; it takes the touches
    float maximumSteeringAngle = 200;            // degrees either way
    float wheelReleasedSpeed = 200;              // degrees per second back to straight when let go
    float wheelAngle = 0;                        // degrees; positive turns the image clockwise
    rt::SceneObject* InputController = nullptr;  // receives "SteerInput" with the steering value
    rt::Vec2 centerPoint;                        // the wheel's centre on the screen, pixels (taken
                                                 // again at every press: the screen may have turned)
    float wheelPrevAngle = 0;                    // pointer angle at the last press or drag, degrees
    bool wheelBeingHeld = false;

    void Start() override;
    void Update() override;

    void PressEvent(rt::Vec2 pointer);
    void DragEvent(rt::Vec2 pointer);
    void ReleaseEvent(rt::Vec2 pointer);
    float GetAngle() const { return wheelAngle; }
    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }

private:
    // Unsigned angle (0..180 degrees) between the screen's up direction and the pointer as
    // seen from the centre.
    float PointerAngle(rt::Vec2 pointer) const;
    void TakeCentre();
    int steerInputOp_ = -1;
};
