#pragma once
// TrueType text drawn into a frame list. The glyphs of U+0020 to U+00FF are baked into an
// atlas picture the first time a pixel size is used and drawn as tinted quads from then on.
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Math.h"

namespace rt {

class FrameList;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Top;
    bool wrap = false;  // break lines between words to fit the box width
    bool clip = false;  // cut glyphs at the edges of the box
};

class Font {
public:
    // The game's font, inside the content folder (the build copies it there).
    static constexpr const char* kContentPath = "fonts/DejaVuSans.ttf";

    Font();
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // Fonts larger than this are refused unread.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    // False, and a font that measures and draws nothing, when the file is missing, unreadable
    // or not a sound font (its tables must lie within the file); `why` then says which.
    bool Load(const std::string& path, std::string* why = nullptr);
    bool Loaded() const;

    // Sizes are the em size in pixels, rounded to whole pixels.
    float LineHeight(float pixelSize) const;
    // Width of the widest line and height of all lines; lines break at '\n' and, when
    // wrapWidth > 0, between words to fit that width.
    Vec2 MeasureText(std::string_view text, float pixelSize, float wrapWidth = 0) const;
    // UTF-8 text laid out in `box` (GUI space), then carried through `transform` like the
    // frame list's 2D drawing. Characters beyond U+00FF are drawn as '?'.
    void DrawText(FrameList& list, std::string_view text, Rect box, float pixelSize, Color color,
                  const TextStyle& style = {}, const Mat4& transform = Mat4{}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
