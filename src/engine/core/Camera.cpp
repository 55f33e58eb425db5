/*
 * Builds view and projection matrices from a camera's fields and its object's placement, and uses
 * them to convert points between world and screen. Points and rays go through the plain view() and
 * projection(); drawnView() and drawnProjection() add shake and the field of view gain on top, so
 * neither effect shifts a converted point. A camera puts itself on the engine's list when it is
 * attached, and main() searches that list in order.
 */
#include "engine/core/Camera.h"

namespace rt {

RT_REGISTER(Camera) {
    c.Field("orthographic", &Camera::orthographic);
    c.Field("fieldOfView", &Camera::fieldOfView);
    c.Field("orthographicSize", &Camera::orthographicSize);
    c.Field("nearClip", &Camera::nearClip);
    c.Field("farClip", &Camera::farClip);
    c.Field("depth", &Camera::depth);
    c.Field("background", &Camera::background);
}

float Camera::aspect() const {
    // Zero or a negative override means the screen's ratio. A screen without height gives 1
    // instead of a division by zero.
    if (aspectOverride > 0) return aspectOverride;
    int h = engine().screenHeight();
    return h > 0 ? float(engine().screenWidth()) / float(h) : 1.0f;
}

Mat4 Camera::view() const {
    // World to camera: the inverse of the camera's placement, without scale.
    return Mat4::TRS(object()->position(), object()->rotation(), Vec3::One()).Inverse();
}

// Shifting by -shake after view() equals moving the camera by +shake along its own axes.
Mat4 Camera::drawnView() const { return Mat4::Translate(shake * -1.0f) * view(); }

Mat4 Camera::drawnProjection() const {
    if (orthographic || drawnFieldOfViewGain == 0) return projection();
    return Mat4::Perspective(fieldOfView + drawnFieldOfViewGain, aspect(), nearClip, farClip);
}

Mat4 Camera::projection() const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return Mat4::Ortho(-w, w, -h, h, nearClip, farClip);
    }
    return Mat4::Perspective(fieldOfView, aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 viewPos = view().MultiplyPoint3x4(world);
    Vec4 clip = projection() * Vec4{viewPos.x, viewPos.y, viewPos.z, 1};
    // In perspective a point level with the camera has w 0; the small value keeps the divisions
    // below finite.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, viewPos.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * float(engine().screenWidth()), v.y * float(engine().screenHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Ray r = ScreenPointToRay({screen.x, screen.y});
    // z is the distance along the camera's forward axis.
    float along = Dot(r.direction, object()->forward());
    if (along <= 1e-6f) return r.origin;
    // The ray starts on the near plane, so nearClip is already covered: with nearClip 0.3, a z of
    // 10 adds 9.7.
    if (orthographic) return r.origin + r.direction * (screen.z - nearClip);
    return r.origin + r.direction * (screen.z / along);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    // Pixels from 0 to the width become -1 to 1: on a screen 800 wide, x 600 gives 0.5.
    float nx = screen.x / float(engine().screenWidth()) * 2 - 1;
    float ny = screen.y / float(engine().screenHeight()) * 2 - 1;
    Mat4 inv = viewProjection().Inverse();
    Vec3 nearP = inv.MultiplyPoint({nx, ny, -1});
    Vec3 farP = inv.MultiplyPoint({nx, ny, 1});
    return {nearP, (farP - nearP).Normalized()};
}

// The engine lists its cameras as they join (with the rest of their scene's components), and
// lets them go with their objects.
void Camera::OnAttach() { engine().cameras_.push_back(this); }

Camera* Camera::main(const Engine& e) {
    Camera* first = nullptr;
    for (Camera* c : e.cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace rt
