/*
 * Records GUI draw calls as a per-pass list of commands and answers button presses on the spot.
 * BeginGui rewinds the list and resets the shared transform, colour, enabled flag and depth; each
 * draw call then goes through Push, which copies that state into its command, so later changes
 * affect only later commands. Draw adds the engine's notice through the same path, overwriting the
 * shared state. Sorted turns the list into back-to-front order.
 */
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace rt {

RT_SUBSYSTEM(Gui, 50);

void Gui::BeginGui() {
    counter_ = 0;
    matrix = Mat4::Identity();
    color = Color::White();
    enabled = true;
    depth = 0;
}

void Gui::Draw() {
    const std::string& notice = engine().notice();
    if (notice.empty()) return;
    // The engine's notice: a band near the bottom of the screen, over all the scripts drew.
    const float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    GuiStyle style;
    // The minimum matters on small screens: a height of 270 gives about 10 px, so 12 is used.
    style.fontSize = std::max(kNoticeMinFontPx, int(h * kNoticeFontOfHeight));
    const float bandHeight = float(style.fontSize) * 1.5f + 8.0f;
    matrix = Mat4::Identity();
    color = Color::White();
    enabled = true;
    // The lowest possible depth sorts last, and so ends on top.
    depth = std::numeric_limits<int>::min();
    Box({w * 0.05f, h - bandHeight - h * 0.04f, w * 0.9f, bandHeight}, notice, style);
}

// The returned reference holds only until the next Push, which may grow the vector and move its
// elements. Reused slots carry old contents, so every field is reset here.
GuiCommand& Gui::Push(GuiCommandKind k, Rect r) {
    if (size_t(counter_) == commands_.size()) commands_.emplace_back();
    GuiCommand& c = commands_[size_t(counter_)];
    c.texture.clear();
    c.text.clear();
    c.style = {};
    c.kind = k;
    c.rect = r;
    c.matrix = matrix;
    c.color = color;
    c.enabled = enabled;
    c.depth = depth;
    c.order = counter_++;
    return c;
}

void Gui::DrawTexture(Rect r, const std::string& texture) { Push(GuiCommandKind::Texture, r).texture = texture; }

void Gui::Box(Rect r, const std::string& text, const GuiStyle& style) {
    GuiCommand& c = Push(GuiCommandKind::Box, r);
    c.text = text;
    c.style = style;
}

void Gui::Label(Rect r, const std::string& text, const GuiStyle& style) {
    GuiCommand& c = Push(GuiCommandKind::Label, r);
    c.text = text;
    c.style = style;
}

bool Gui::Button(Rect r, const std::string& text, const GuiStyle& style) {
    GuiCommand& c = Push(GuiCommandKind::Button, r);
    c.text = text;
    c.style = style;
    // The command is already recorded, so a disabled button is still listed but never reports a
    // press.
    if (!enabled) return false;
    Input* in = engine().Get<Input>();
    if (!in || !in->pointerUp()) return false;
    // The pointer in GUI pixels (origin top left).
    Vec2 p = in->pointerPosition();
    // Pointer y counts up from the bottom, so it is flipped: y 100 on a 600 px screen becomes 500.
    return TouchArea(c).Contains({p.x, float(engine().screenHeight()) - p.y});
}

Rect Gui::TouchArea(const GuiCommand& c) const {
    Vec3 a = c.matrix.MultiplyPoint3x4({c.rect.x, c.rect.y, 0});
    Vec3 b = c.matrix.MultiplyPoint3x4({c.rect.x + c.rect.width, c.rect.y + c.rect.height, 0});
    // Min and abs keep the size positive when the matrix mirrors an axis.
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    float least = kMinTouchPoints * engine().pixelRatio();
    // Growth is split between both sides to keep the centre: with a least of 40, x 100 and width
    // 20 become x 90 and width 40.
    if (r.width < least) r = {r.x - (least - r.width) * 0.5f, r.y, least, r.height};
    if (r.height < least) r = {r.x, r.y - (least - r.height) * 0.5f, r.width, least};
    return r;
}

void Gui::Sorted(std::vector<const GuiCommand*>& out) const {
    out.clear();
    for (const GuiCommand& c : commands()) out.push_back(&c);
    // Higher depth is drawn first, so lower depth ends on top; issue order (their place in
    // commands_) breaks ties. Not std::stable_sort: it takes a heap buffer every frame.
    std::sort(out.begin(), out.end(), [](const GuiCommand* a, const GuiCommand* b) {
        // Comparing addresses works because all the pointers lie in one vector; they go stale if a
        // later Push reallocates it.
        return a->depth != b->depth ? a->depth > b->depth : a < b;
    });
}

}  // namespace rt
