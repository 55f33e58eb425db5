#include "gallery/ExampleGUIBordersCore.h"

namespace gallery {

void ExampleGUIBordersCore::Bind(SwipeControlCore* ctrl) {
    control_ = ctrl;
    gui_ = engine().Get<rt::Gui>();
}

void ExampleGUIBordersCore::OnGUI() {
    if (!displayBorders || !control_ || !gui_) return;
    rt::Gui& gui = *gui_;
    gui.matrix = control_->matrix;
    float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    gui.Box({-w, -h, 2 * w, h - borderOffsetTop}, {}, borderStyle);
    gui.Box({-w, borderOffsetBottom, 2 * w, h}, {}, borderStyle);
}

}  // namespace gallery
