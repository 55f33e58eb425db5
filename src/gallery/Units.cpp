#include "gallery/Units.h"

#include <algorithm>

namespace gallery {

namespace {
// The size the gallery's scenes are laid out for (their canvases' reference size). A unit never
// grows past what keeps the gallery inside that layout: on a small, dense phone the pictures
// would otherwise run over the scene's title and caption.
constexpr float kLayoutWidth = 960;
constexpr float kLayoutHeight = 540;
}  // namespace

Units ScreenUnits(const rt::Engine& engine) {
    Units u;
    float fit = std::min(float(engine.screenWidth()) / kLayoutWidth, float(engine.screenHeight()) / kLayoutHeight);
    u.ratio = std::max(1.0f, std::min(engine.pixelRatio(), fit));
    u.width = float(engine.screenWidth()) / u.ratio;
    u.height = float(engine.screenHeight()) / u.ratio;
    return u;
}

}  // namespace gallery
