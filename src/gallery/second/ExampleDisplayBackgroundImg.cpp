#include "gallery/second/ExampleDisplayBackgroundImg.h"

#include "gallery/SwipeCore.h"
#include "gallery/Units.h"

namespace gallery2 {

namespace {
// GUI drawn at a lower depth is drawn over the background.
constexpr int kBackgroundDepth = 100;
}  // namespace

RT_REGISTER_NAMED(ExampleDisplayBackgroundImg, Gallery2ExampleDisplayBackgroundImg,
                  "gallery2.ExampleDisplayBackgroundImg") {
    c.Field("img", &ExampleDisplayBackgroundImg::img);
}

void ExampleDisplayBackgroundImg::Awake() { gui_ = engine().Get<rt::Gui>(); }

void ExampleDisplayBackgroundImg::OnGUI() {
    if (img.empty() || !gui_) return;
    rt::Gui& gui = *gui_;
    const gallery::Units screen = gallery::ScreenUnits(engine());
    float w = screen.width, h = screen.height;
    // The depth belongs to this drawing only; the scripts drawing after it keep theirs.
    int depth = gui.depth;
    gui.depth = kBackgroundDepth;
    gui.matrix =
        screen.ToGui(rt::Mat4::Translate({gallery::RoundHalfEven(w * 0.5f), gallery::RoundHalfEven(h * 0.5f), 0}));
    gui.DrawTexture({-h * 0.5f, -h * 0.5f, h, h}, img);
    gui.depth = depth;
}

}  // namespace gallery2
