/*
 * Draws the two masks in the control's plane, so they move and turn with the gallery.
 */
#include "gallery/ExampleGUIBordersCore.h"

namespace gallery {

void ExampleGUIBordersCore::Bind(SwipeControlCore* ctrl) {
    control_ = ctrl;
    gui_ = engine().Get<rt::Gui>();
}

void ExampleGUIBordersCore::OnGUI() {
    if (!displayBorders || !control_ || !gui_) return;
    rt::Gui& gui = *gui_;
    const Units screen = ScreenUnits(engine());
    gui.matrix = screen.ToGui(control_->matrix);
    float w = screen.width, h = screen.height;
    // With h = 600 and both offsets 100, this box spans y -600 to -100 and the next starts at 100,
    // leaving 200 units open.
    gui.Box({-w, -h, 2 * w, h - borderOffsetTop}, {}, borderStyle);
    gui.Box({-w, borderOffsetBottom, 2 * w, h}, {}, borderStyle);
}

}  // namespace gallery
