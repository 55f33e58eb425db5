#include "engine/ui/Gui.h"

#include <algorithm>
#include <limits>

#include "engine/input/Input.h"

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
    style.fontSize = std::max(kNoticeMinFontPx, int(h * kNoticeFontOfHeight));
    const float bandHeight = float(style.fontSize) * 1.5f + 8.0f;
    matrix = Mat4::Identity();
    color = Color::White();
    enabled = true;
    depth = std::numeric_limits<int>::min();
    Box({w * 0.05f, h - bandHeight - h * 0.04f, w * 0.9f, bandHeight}, notice, style);
}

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
    if (!enabled) return false;
    Input* in = engine().Get<Input>();
    if (!in || !in->pointerUp()) return false;
    // The pointer in GUI pixels (origin top left), taken back through the transform.
    Vec2 p = in->pointerPosition();
    Vec3 g{p.x, float(engine().screenHeight()) - p.y, 0};
    Vec3 local = matrix.Inverse().MultiplyPoint3x4(g);
    return r.Contains({local.x, local.y});
}

void Gui::Sorted(std::vector<const GuiCommand*>& out) const {
    out.clear();
    for (const GuiCommand& c : commands()) out.push_back(&c);
    // Higher depth is drawn first, so lower depth ends on top; issue order (their place in
    // commands_) breaks ties. Not std::stable_sort: it takes a heap buffer every frame.
    std::sort(out.begin(), out.end(), [](const GuiCommand* a, const GuiCommand* b) {
        return a->depth != b->depth ? a->depth > b->depth : a < b;
    });
}

}  // namespace rt
