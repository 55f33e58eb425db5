#pragma once
// The gallery measures in density-independent units, not screen pixels: a unit is a CSS pixel
// in a browser and a point on a high-DPI desktop (Engine::pixelRatio screen pixels), so its
// pictures, drags and buttons keep their size in the hand on any screen. At a ratio of 1 a unit
// is a pixel, and a unit is never larger than keeps the gallery inside its scene's layout (a
// canvas of 960 x 540 fitted to the screen). Plane positions, rectangles, drag widths and the displays' transforms are all in
// units; only what goes to the GUI and what comes from the pointer is turned.
#include "engine/base/Math.h"
#include "engine/core/Engine.h"

namespace gallery {

struct Units {
    float ratio = 1;              // screen pixels per unit
    float width = 0, height = 0;  // the screen in units

    // A screen point in pixels (origin bottom left) in units.
    rt::Vec2 FromPixels(rt::Vec2 p) const { return ratio == 1.0f ? p : rt::Vec2{p.x / ratio, p.y / ratio}; }
    // A transform in units as the GUI takes it (its pixels).
    rt::Mat4 ToGui(const rt::Mat4& m) const { return ratio == 1.0f ? m : rt::Mat4::Scale({ratio, ratio, 1}) * m; }
};

Units ScreenUnits(const rt::Engine& engine);

}  // namespace gallery
