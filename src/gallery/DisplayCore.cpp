/*
 * Holds the drawing and layout helpers the gallery displays are built from, and the set-up and
 * transform steps of their common base. At load a display fills in its image rectangle, then
 * places its dots and centre from it. On each GUI pass ApplyTransform makes the display's matrix
 * current, and the images, dots and debug boxes are drawn in that plane with the origin at the
 * display's position.
 */
#include "gallery/DisplayCore.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace gallery {

void SetOpacity(rt::Gui& gui, TintMode mode, float alpha) {
    if (mode == TintMode::White)
        gui.color = {1, 1, 1, alpha};
    else
        gui.color.a = alpha;
}

namespace {
// `rect` moved by `offset` along the axis.
rt::Rect Shifted(rt::Rect rect, Axis axis, float offset) {
    if (axis == Axis::Horizontal)
        rect.x += offset;
    else
        rect.y += offset;
    return rect;
}
float Extent(const rt::Rect& rect, Axis axis) { return axis == Axis::Horizontal ? rect.width : rect.height; }
// Also does the bounds check, so callers may ask for index - 1 or index + 1 at either end of the
// list.
bool Drawable(const std::vector<std::string>& img, int i) {
    return i >= 0 && i < int(img.size()) && !img[size_t(i)].empty();
}
}  // namespace

void DrawCrossFade(rt::Gui& gui, const std::vector<std::string>& img, int index, float f, rt::Rect rect, Axis axis,
                   TintMode mode) {
    float extent = Extent(rect, axis);
    // For f = 0.25 and an extent of 400, the current image sits at -100 with opacity 0.75 and the
    // next one at +300 with opacity 0.25. The neighbours are placed relative to this shifted
    // rectangle, so the images stay edge to edge.
    rt::Rect current = Shifted(rect, axis, -f * extent);
    if (Drawable(img, index)) {
        SetOpacity(gui, mode, 1.0f - std::fabs(f));
        gui.DrawTexture(current, img[size_t(index)]);
    }
    float previous = -f;
    SetOpacity(gui, mode, previous);
    // Previous and next are opposite in sign, so at most one neighbour is drawn; at f = 0 there is
    // none.
    if (previous > 0 && Drawable(img, index - 1))
        gui.DrawTexture(Shifted(current, axis, -extent), img[size_t(index - 1)]);
    float next = f;
    SetOpacity(gui, mode, next);
    if (next > 0 && Drawable(img, index + 1)) gui.DrawTexture(Shifted(current, axis, extent), img[size_t(index) + 1]);
    // Whatever is drawn after this, such as the dots, uses the current tint and would otherwise
    // inherit the neighbour's opacity.
    SetOpacity(gui, mode, 1.0f);
}

void DrawStrip(rt::Gui& gui, const std::vector<std::string>& img, int indexOffset, int from, int to, float origin,
               float spacing, rt::Rect rect, Axis axis) {
    for (int i = from; i <= to; ++i) {
        int index = indexOffset + i;
        // The range may run past either end of the list; those places simply stay empty. The tint
        // is not touched here, so the caller's opacity applies.
        if (!Drawable(img, index)) continue;
        rt::Rect r = rect;
        if (axis == Axis::Horizontal)
            r.x = origin + float(i) * spacing;
        else
            r.y = origin + float(i) * spacing;
        gui.DrawTexture(r, img[size_t(index)]);
    }
}

void DrawDots(rt::Gui& gui, const std::vector<std::string>& dot, rt::Vec2 dotSize, rt::Vec2 center, int count,
              int current, Axis axis) {
    if (dot.empty()) return;
    const std::string& other = dot[0];
    // With a single picture the current dot looks like the others.
    const std::string& mark = dot.size() > 1 ? dot[1] : dot[0];
    float dw = dotSize.x, dh = dotSize.y;
    for (int i = 0; i < count; ++i) {
        bool isCurrent = i == current;
        rt::Rect r{0, 0, dw, dh};
        if (axis == Axis::Horizontal) {
            // Three dots 15 wide around 0 start at -22.5, -7.5 and 7.5. Along the row only the
            // current dot is rounded to a whole unit; across it every dot is.
            float left = center.x - dw * float(count) * 0.5f + float(i) * dw;
            r.x = isCurrent ? RoundHalfEven(left) : left;
            r.y = RoundHalfEven(center.y - dh * 0.5f);
        } else {
            float top = center.y - dh * float(count) * 0.5f + float(i) * dh;
            r.x = RoundHalfEven(center.x - dw * 0.5f);
            r.y = isCurrent ? RoundHalfEven(top) : top;
        }
        const std::string& picture = isCurrent ? mark : other;
        if (!picture.empty()) gui.DrawTexture(r, picture);
    }
}

// The rotation is also written back through `quat`, so the caller's copy matches the matrix.
rt::Mat4 DisplayMatrix(rt::Vec3 position, float angle, rt::Quat& quat) {
    quat = rt::Quat::Euler(0, 0, angle);
    return rt::Mat4::TRS(position, quat, rt::Vec3::One());
}

rt::Vec3 CenteredOnScreen(rt::Vec3 position, float screenWidth, float screenHeight) {
    position.x += RoundHalfEven(screenWidth * 0.5f);
    position.y += RoundHalfEven(screenHeight * 0.5f);
    return position;
}

rt::Rect CenteredRect(rt::Vec2 size) { return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; }

// Returns an empty string on success, otherwise a message naming the bad key. Absent keys keep the
// values already in `out`, and keys read before an error stay applied.
std::string ReadGuiStyle(const rt::Json& j, rt::GuiStyle& out) {
    if (!j.is_object()) return "expected a style object";
    if (auto it = j.find("fontSize"); it != j.end()) {
        if (!it->is_number_integer()) return "fontSize: expected an integer";
        out.fontSize = it->get<int>();
    }
    if (auto it = j.find("textColor"); it != j.end()) {
        // Three numbers set only red, green and blue and leave alpha as it was; any other form is
        // read as four.
        auto err = rt::ReadFloats(*it, &out.textColor.r, it->is_array() && it->size() == 3 ? 3 : 4);
        if (!err.empty()) return "textColor: " + err;
    }
    if (auto it = j.find("hasBackground"); it != j.end()) {
        if (!it->is_boolean()) return "hasBackground: expected true or false";
        out.hasBackground = it->get<bool>();
    }
    return {};
}

void GalleryDisplay::BindServices() {
    gui_ = engine().Get<rt::Gui>();
    input_ = engine().Get<rt::Input>();
}

void GalleryDisplay::DefaultImageRect() {
    // An all-zero rectangle counts as unset. An image size of 400 by 300 then gives x -200, y
    // -150, width 400, height 300.
    if (IsZero(imgRect)) imgRect = CenteredRect(imgSize);
}

// Needs imgRect settled first. It adds to dotRelativeCenterPos and matrixPosition in place, so a
// second call would shift both again.
void GalleryDisplay::PlaceDotsAndCentre(rt::Vec2 defaultDotOffset) {
    if (dotRelativeCenterPos == rt::Vec2{}) dotRelativeCenterPos = defaultDotOffset;
    dotRelativeCenterPos = {dotRelativeCenterPos.x + imgRect.x + imgRect.width * 0.5f,
                            dotRelativeCenterPos.y + imgRect.y + imgRect.height * 0.5f};
    if (centerMatrixOnScreen) {
        Units screen = ScreenUnits(engine());
        centredWidth_ = screen.width;
        centredHeight_ = screen.height;
        matrixPosition = CenteredOnScreen(matrixPosition, centredWidth_, centredHeight_);
    }
}

bool GalleryDisplay::ApplyTransform(rt::Gui& gui) {
    const Units screen = ScreenUnits(engine());
    const float w = screen.width, h = screen.height;
    // The centred size stays 0 for a display that was not centred, which leaves its position
    // alone. Otherwise only the difference between the two centres is added, keeping the display's
    // own offset: going from 800 to 1000 units wide moves x by 100.
    if (centredWidth_ > 0 && (w != centredWidth_ || h != centredHeight_)) {
        rt::Vec3 from = CenteredOnScreen({}, centredWidth_, centredHeight_);
        rt::Vec3 to = CenteredOnScreen({}, w, h);
        matrixPosition = matrixPosition + (to - from);
        centredWidth_ = w;
        centredHeight_ = h;
    }
    // Comparing with the last values used also catches changes made directly to the public angle
    // and position fields.
    bool changed = matrixAngle != previousAngle || !(matrixPosition == prevMatrixPosition);
    if (changed) {
        matrix = DisplayMatrix(matrixPosition, matrixAngle, quat);
        previousAngle = matrixAngle;
        prevMatrixPosition = matrixPosition;
    }
    // Set on every pass, even when nothing changed, because the GUI matrix is shared with other
    // drawing.
    gui.matrix = screen.ToGui(matrix);
    return changed;
}

// Call this last in a pass: it leaves the GUI matrix on plain screen units, no longer on the
// display's transform.
void GalleryDisplay::DrawDebug(rt::Gui& gui, const SwipeBase& ctrl, const rt::Rect& area, const char* areaText,
                               bool edgeBoxes) {
    gui.Box({-2, -2, 4, 4});
    gui.Box(imgRect, "imgRect with matrix", debugBoxStyle);
    if (edgeBoxes) {
        gui.Box(ctrl.leftEdgeRectForClickSwitch, "<<", debugBoxStyle);
        gui.Box(ctrl.rightEdgeRectForClickSwitch, ">>", debugBoxStyle);
    }
    gui.Box(area, areaText, debugBoxStyle);

    const Units screen = ScreenUnits(engine());
    gui.matrix = screen.ToGui(rt::Mat4::Identity());
    rt::Vec2 m = screen.FromPixels(input_ ? input_->pointerPosition() : rt::Vec2{});
    float w = screen.width, h = screen.height;
    screenText_ = "screen-mouse: ";
    AppendNumber(m.x, screenText_);
    screenText_ += ", ";
    AppendNumber(m.y, screenText_);
    screenText_ += "\nscreen-touch + gui: ";
    AppendNumber(m.x, screenText_);
    screenText_ += ", ";
    // The pointer's y runs up from the bottom while GUI y runs down from the top: on a screen 600
    // high, a pointer y of 150 is GUI y 450.
    AppendNumber(h - m.y, screenText_);
    gui.Label({m.x + 15, h - m.y - 15, 200, 100}, screenText_);

    // The pointer is taken relative to the screen centre, put through the control's matrix, and
    // reported relative to the centre again. For a centred, unturned display on a screen 800 wide,
    // a pointer x of 500 reads 100.
    rt::Vec3 p = ctrl.matrix.MultiplyPoint3x4({m.x - w * 0.5f, m.y - h * 0.5f, 0});
    float px = RoundHalfEven(p.x - w * 0.5f);
    matrixText_ = "matrix-mouse: ";
    AppendNumber(px, matrixText_);
    matrixText_ += ", ";
    AppendNumber(RoundHalfEven(p.y - h * 0.5f), matrixText_);
    matrixText_ += "\nmatrix-touch + gui: ";
    AppendNumber(px, matrixText_);
    matrixText_ += ", ";
    AppendNumber(RoundHalfEven(h - p.y - h * 0.5f), matrixText_);
    gui.Label({m.x + 15, h - m.y + 15, 200, 100}, matrixText_);
}

}  // namespace gallery
