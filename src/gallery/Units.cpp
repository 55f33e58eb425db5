#include "gallery/Units.h"

namespace gallery {

Units ScreenUnits(const rt::Engine& engine) {
    Units u;
    u.ratio = engine.pixelRatio();
    u.width = float(engine.screenWidth()) / u.ratio;
    u.height = float(engine.screenHeight()) / u.ratio;
    return u;
}

}  // namespace gallery
