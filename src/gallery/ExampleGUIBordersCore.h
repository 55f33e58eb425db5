#pragma once
// Two boxes that mask everything above and below the band a gallery is drawn in, under the
// gallery control's transform. Both script sets.
#include "gallery/DisplayCore.h"
#include "gallery/SwipeControlCore.h"

namespace gallery {

class ExampleGUIBordersCore : public rt::Script {
public:
    bool displayBorders = true;
    rt::GuiStyle borderStyle;
    float borderOffsetTop = 100;
    float borderOffsetBottom = 100;

    void OnGUI() override;

protected:
    void Bind(SwipeControlCore* ctrl);

    SwipeControlCore* control_ = nullptr;
    rt::Gui* gui_ = nullptr;
};

template <class T> void DescribeExampleGUIBorders(rt::ClassInfo<T>& c) {
    c.Field("displayBorders", &ExampleGUIBordersCore::displayBorders);
    c.FieldFn("borderStyle", [](T& b, const rt::Json& j, rt::LinkContext&) { return ReadGuiStyle(j, b.borderStyle); });
    c.Field("borderOffsetTop", &ExampleGUIBordersCore::borderOffsetTop);
    c.Field("borderOffsetBottom", &ExampleGUIBordersCore::borderOffsetBottom);
}

}  // namespace gallery
