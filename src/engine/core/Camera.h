#pragma once
// Cameras: perspective or orthographic views of the scene; the main camera is the first
// active camera tagged "MainCamera" (or the first active camera).
#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

class Camera : public Behaviour {
    RT_COMPONENT(Camera)
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0;
    Color background{0.45f, 0.62f, 0.85f, 1};
    // When set, the aspect ratio is this instead of the screen's.
    float aspectOverride = 0;
    // Moves the drawn view only (a shake, in the camera's own axes): screen points and rays
    // still come from the camera's place.
    Vec3 shake;
    // Widens the drawn view by this many degrees (a cue of speed); picking keeps fieldOfView.
    float drawnFieldOfViewGain = 0;

    float aspect() const;
    Mat4 view() const;
    // The view the frame is drawn with: view() moved by `shake`.
    Mat4 drawnView() const;
    // The projection the frame is drawn with: projection() widened by drawnFieldOfViewGain.
    Mat4 drawnProjection() const;
    Mat4 projection() const;
    Mat4 viewProjection() const { return projection() * view(); }
    // Screen pixels with the origin at the bottom left; z is the distance along the view.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;

    static Camera* main(const Engine& e);

    void OnAttach() override;
};

}  // namespace rt
