/*
 * Lays a screen-wide input band over each control's object, then turns the objects by their
 * controls' smoothed values every frame. The object positions are read when the scene starts, but
 * the controls get their bands and Setup only after the delay.
 */
#include "gallery/second/Example3D.h"

#include "gallery/second/Turn.h"
#include "engine/core/Camera.h"

namespace gallery2 {

RT_REGISTER_NAMED(Example3D, Gallery2Example3D, "gallery2.Example3D") { c.Field("swipeCtrl", &Example3D::swipeCtrl); }

void Example3D::Start() { StartRoutine(LayOut()); }

rt::Routine Example3D::LayOut() {
    const gallery::Units screen = gallery::ScreenUnits(engine());
    float w = screen.width, h = screen.height;
    rt::Camera* camera = rt::Camera::main(engine());
    size_t n = swipeCtrl.size();
    mouseRect.assign(n, rt::Rect{});
    for (size_t i = 0; i < n; ++i) {
        rt::Vec3 p;
        if (camera && swipeCtrl[i]) p = camera->WorldToScreenPoint(swipeCtrl[i]->object()->position());
        rt::Vec2 at = screen.FromPixels({p.x, p.y});
        // Screen points count up from the bottom and bands down from the top, hence h - y. Until
        // the wait ends, x and y hold the object's centre, not the band's corner.
        mouseRect[i] = {at.x, h - at.y, 0, 0};
    }
    // Each band reaches down to the next object; the last one is as high as the one before.
    for (size_t i = 0; i < n; ++i) {
        // The last band copies a height set earlier in this same pass, so the loop must run
        // forward; a lone object gets the whole screen height.
        rt::Rect& r = mouseRect[i];
        if (i + 1 < n)
            r.height = mouseRect[i + 1].y - r.y;
        else
            r.height = i == 0 ? h : mouseRect[i - 1].height;
        r.width = w;
    }
    co_await rt::WaitSeconds(kLayoutDelaySeconds);
    for (size_t i = 0; i < n && i < mouseRect.size(); ++i) {
        rt::Rect& r = mouseRect[i];
        // From centre to corner: at a width of 960, an object at x 400 gives -80, which becomes 1.
        r.x -= r.width * 0.5f;
        if (r.x < 0) r.x = 1;
        if (r.width > w) r.width = w - 2;
        r.y -= r.height * 0.5f;
        SwipeControl* ctrl = swipeCtrl[i];
        if (!ctrl) continue;
        // Setup comes after the values it is to work with; a width of 960 gives a drag width of
        // 288.
        ctrl->partWidth = w * kDragWidthScreenShare;
        ctrl->maxValue = kMaxValue;
        ctrl->SetMouseRect(r);
        ctrl->CalculateEdgeRectsFromMouseRect();
        ctrl->Setup();
    }
}

void Example3D::Update() {
    for (SwipeControl* ctrl : swipeCtrl)
        if (ctrl) TurnToValue(*ctrl->object(), ctrl->smoothValue);
}

}  // namespace gallery2
