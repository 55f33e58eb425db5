#pragma once
// What the gallery's displays share: the display transform (a screen position and a turn in
// the screen plane, handed to the control so input is read in the display's plane), the
// default image rectangle, the cross-fade, the image strip, the paging dots and the debug
// overlay. The script sets differ only in how an opacity is set: on white, or on the current
// tint's colour.
#include <string>
#include <vector>

#include "gallery/SwipeBase.h"
#include "engine/ui/Gui.h"
#include "engine/core/Registry.h"

namespace gallery {

enum class Axis { Horizontal, Vertical };
enum class TintMode { White, KeepColor };

// Gap between an image's edge and the centre line of its paging dots, plane units.
constexpr float kDotGapUnits = 14.0f;

void SetOpacity(rt::Gui& gui, TintMode mode, float alpha);
// The three-image cross-fade around `index`, `f` = position − index (between −0.5 and 0.5):
// the current image shifted by −f of its extent and faded by |f|, its neighbour on the side of
// the motion fading in; unset images are skipped. The tint ends opaque.
void DrawCrossFade(rt::Gui& gui, const std::vector<std::string>& img, int index, float f, rt::Rect rect, Axis axis,
                   TintMode mode);
// Images `indexOffset + i` for i in from ... to, the i-th at `origin + i * spacing` along the
// axis, at the size of `rect`, fully opaque.
void DrawStrip(rt::Gui& gui, const std::vector<std::string>& img, int indexOffset, int from, int to, float origin,
               float spacing, rt::Rect rect, Axis axis);
// A row (or column) of `count` touching dots centred on `center`, `dot[1]` for `current`;
// unset dot pictures are skipped.
void DrawDots(rt::Gui& gui, const std::vector<std::string>& dot, rt::Vec2 dotSize, rt::Vec2 center, int count,
              int current, Axis axis);

// Rotation by `angle` degrees about the axis out of the screen, then translation to `position`.
rt::Mat4 DisplayMatrix(rt::Vec3 position, float angle, rt::Quat& quat);
// Adds the screen centre, rounded, to a position.
rt::Vec3 CenteredOnScreen(rt::Vec3 position, float screenWidth, float screenHeight);
// A rectangle of `size` centred on the origin.
rt::Rect CenteredRect(rt::Vec2 size);

std::string ReadGuiStyle(const rt::Json& j, rt::GuiStyle& out);

// The base of the image displays.
class GalleryDisplay : public rt::Script {
public:
    std::vector<std::string> img;  // picture names; index = value of the control
    rt::Rect imgRect;
    bool centerMatrixOnScreen = true;
    rt::Vec3 matrixPosition;
    rt::Vec3 prevMatrixPosition;
    float matrixAngle = 0;
    float previousAngle = 0;
    rt::Quat quat;
    rt::Mat4 matrix;
    std::vector<std::string> dot{"", ""};
    rt::Vec2 dotRelativeCenterPos;
    bool debug = false;
    rt::GuiStyle debugBoxStyle;
    // Pixel sizes of the pictures: the gallery's images (all drawn at the first one's size)
    // and the dots.
    rt::Vec2 imgSize;
    rt::Vec2 dotSize;

protected:
    explicit GalleryDisplay(TintMode tint) : tint_(tint) {}
    // Set-up at load, before the control is configured: the default image rectangle.
    void DefaultImageRect();
    // Set-up at load, after: the dot row's centre in plane units, and the screen centring.
    void PlaceDotsAndCentre(rt::Vec2 defaultDotOffset);
    // Rebuilds the transform when the angle or position changed (then true) and makes it the
    // GUI transform.
    bool ApplyTransform(rt::Gui& gui);
    void DrawDebug(rt::Gui& gui, const SwipeBase& ctrl, const rt::Rect& area, const char* areaText, bool edgeBoxes);
    rt::Gui& gui() const { return *gui_; }
    void BindServices();
    // The screen size the transform was centred on (0 before it was): a resized or rotated
    // screen moves the centred transform to the new centre.
    float centredWidth_ = 0, centredHeight_ = 0;  // units

    TintMode tint_;
    rt::Gui* gui_ = nullptr;
    rt::Input* input_ = nullptr;

private:
    std::string screenText_, matrixText_;
};

template <class T> void DescribeGalleryDisplay(rt::ClassInfo<T>& c) {
    c.Field("img", &GalleryDisplay::img);
    c.Field("imgRect", &GalleryDisplay::imgRect);
    c.Field("centerMatrixOnScreen", &GalleryDisplay::centerMatrixOnScreen);
    c.Field("matrixPosition", &GalleryDisplay::matrixPosition);
    c.Field("matrixAngle", &GalleryDisplay::matrixAngle);
    c.Field("dot", &GalleryDisplay::dot);
    c.Field("dotRelativeCenterPos", &GalleryDisplay::dotRelativeCenterPos);
    c.Field("debug", &GalleryDisplay::debug);
    c.FieldFn("debugBoxStyle",
              [](T& d, const rt::Json& j, rt::LinkContext&) { return ReadGuiStyle(j, d.debugBoxStyle); });
    c.Field("imgSize", &GalleryDisplay::imgSize);
    c.Field("dotSize", &GalleryDisplay::dotSize);
}

// The control a display drives: the one named in the scene, else the one on its own object.
template <class Control> Control* ControlOrOwn(Control* named, const rt::Script& display) {
    return named ? named : display.object()->GetComponent<Control>();
}

}  // namespace gallery
