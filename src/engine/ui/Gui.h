#pragma once
// The immediate-mode GUI: during the GUI pass scripts draw textures, boxes, labels and
// buttons in GUI pixels (origin top left) under a global 4x4 transform, a tint colour, an
// enabled state and a depth. Each pass yields an ordered list of draw commands that the
// renderer draws (lower depth on top) and tests inspect.
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/base/Math.h"

namespace rt {

enum class GuiCommandKind { Texture, Box, Label, Button };

struct GuiStyle {
    int fontSize = 14;
    Color textColor = Color::White();
    bool hasBackground = true;
};

struct GuiCommand {
    GuiCommandKind kind = GuiCommandKind::Texture;
    Rect rect;            // GUI pixels before the transform
    std::string texture;  // picture resource by name
    std::string text;
    Mat4 matrix;  // the global transform when drawn
    Color color = Color::White();
    bool enabled = true;
    int depth = 0;
    GuiStyle style;
    long order = 0;  // issue order within the pass
};

class Gui : public Subsystem {
public:
    explicit Gui(Engine& e) : Subsystem(e) {}

    // --- state of the pass ---
    Mat4 matrix;
    Color color = Color::White();
    bool enabled = true;
    int depth = 0;

    void DrawTexture(Rect r, const std::string& texture);
    // A picture a script will draw later (a page not shown yet): the renderer reads it at its
    // next frame, so the frame that first shows it allocates nothing.
    void PreparePicture(const std::string& texture) { prepared_.push_back(texture); }
    // The names asked for since the last call (for the renderer).
    std::vector<std::string> TakePreparedPictures() { return std::exchange(prepared_, {}); }
    void Box(Rect r, const std::string& text = {}, const GuiStyle& style = {});
    void Label(Rect r, const std::string& text, const GuiStyle& style = {});
    // True in the pass after a press was let go inside the button's touch area.
    bool Button(Rect r, const std::string& text, const GuiStyle& style = {});
    // Where a button takes presses, in GUI pixels of the screen (origin top left): its
    // transformed rectangle's bounds, grown to a fingertip each way (kMinTouchPoints).
    Rect TouchArea(const GuiCommand& button) const;

    // The commands of the last pass, in issue order; `Sorted` gives the draw order.
    std::span<const GuiCommand> commands() const { return {commands_.data(), size_t(counter_)}; }
    void Sorted(std::vector<const GuiCommand*>& out) const;

    void BeginGui() override;
    void SceneUnloading() override { prepared_.clear(); }
    // After the scripts' passes: the engine's notice (Engine::ShowNotice), on top of the rest.
    void Draw() override;
    static constexpr int kNoticeMinFontPx = 12;
    static constexpr float kNoticeFontOfHeight = 1.0f / 27.0f;

private:
    GuiCommand& Push(GuiCommandKind k, Rect r);
    // The first counter_ are this pass's; the rest are kept from earlier passes so their
    // strings' storage is reused.
    std::vector<GuiCommand> commands_;
    long counter_ = 0;
    std::vector<std::string> prepared_;
};

}  // namespace rt
