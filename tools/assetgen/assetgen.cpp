// Draws the game's pictures and synthesises its sounds. The build runs it; nothing it makes is
// committed. Usage: assetgen OUTPUT_CONTENT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
// Compiles the library's internal asserts away. It has to stand before the include, because the
// header supplies its own definition when none exists.
#define STBIW_ASSERT(x)
#include <stb/stb_image_write.h>
#include <vorbis/vorbisenc.h>

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;

// Channels run from 0 to 1 with straight alpha: the colour is not multiplied by `a`. Values
// outside the range are tolerated until Canvas::Save clamps them.
struct Rgba {
    float r, g, b, a;
};

// Alpha is mixed like the colours. `t` is not clamped, so a value outside 0 to 1 extrapolates past
// `a` or `b`.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A picture is built by painting shapes one over another, so the order of the calls is the
// stacking order. Pixels are stored row by row from the top, with y growing downwards.
class Canvas {
public:
    // Every pixel starts fully transparent, so whatever no shape touches stays see-through in the
    // saved PNG.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w * h), Rgba{0, 0, 0, 0}) {}
    int w() const { return w_; }
    int h() const { return h_; }
    // Paints every pixel whose coverage (0..1, from the signed distance) is positive.
    void Shape(const std::function<float(float, float)>& sdf, const std::function<Rgba(float, float)>& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Samples at the pixel's centre, so a shape centred on 128 in a 256-pixel canvas
                // comes out symmetric.
                float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                float d = sdf(fx, fy);
                // Turns the distance into a soft edge one pixel wide: -0.5 or less is full cover,
                // 0 is half, 0.5 or more is none. Distances must therefore be in pixels. Adding
                // 100 to one cuts that part away, and a plain 1 or -1 switches a pixel fully off
                // or on.
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0) continue;
                Rgba c = paint(fx, fy);
                // Coverage scales only the alpha, so edge pixels keep the paint's own colour and
                // fade into what lies below.
                c.a *= cover;
                Blend(x, y, c);
            }
    }
    void Fill(const std::function<Rgba(float, float)>& paint) {
        // A constant -1 is full coverage at every pixel, so the paint's own alpha alone decides
        // how much shows through.
        Shape([](float, float) { return -1.0f; }, paint);
    }
    // Lays `c` over the stored pixel, both with straight alpha. Half-transparent white over opaque
    // black gives opaque mid grey; over an empty pixel it stays pure white at alpha 0.5, with no
    // dark fringe. The caller must keep x and y inside the canvas.
    void Blend(int x, int y, Rgba c) {
        Rgba& d = px_[size_t(y * w_ + x)];
        float a = c.a + d.a * (1 - c.a);
        // When both layers are fully transparent there is no colour to work out, and the divisions
        // below would be by zero.
        if (a <= 0) return;
        d = {(c.r * c.a + d.r * d.a * (1 - c.a)) / a, (c.g * c.a + d.g * d.a * (1 - c.a)) / a,
             (c.b * c.a + d.b * d.a * (1 - c.a)) / a, a};
    }
    bool Save(const fs::path& p) const {
        std::vector<uint8_t> bytes(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& c = px_[i];
            // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128, and 1
            // becomes 255.5, which is cut to 255.
            bytes[i * 4 + 0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            bytes[i * 4 + 3] = uint8_t(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
        // The last argument is the length of a row in bytes; rows are packed with no padding. The
        // library returns 0 on failure.
        return stbi_write_png(p.string().c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Signed distances.
float RoundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // `hw` and `hh` are half sizes measured to the outer edge, with the corner radius `r` already
    // inside them. Shrinking the box by `r` and subtracting `r` at the end rounds the corners: at
    // x = cx + hw on the middle line qx is r, so the result is r - r = 0, right on the edge.
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
// Negative inside, positive outside. Callers turn it into a ring with fabs(...) - w, which reaches
// w to either side of the radius: radius 28 with w = 5 paints from 23 to 33.
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// The radius swings with the angle between `r` at the tips and 0.55 r in the valleys, so r = 34
// gives valleys at 18.7. One tip points to the right. The result is not an exact distance on the
// slanted sides, so the soft edge there is not quite one pixel wide.
float Star(float x, float y, float cx, float cy, float r, int points) {
    float a = std::atan2(y - cy, x - cx);
    float k = 0.55f + 0.45f * std::cos(a * float(points));
    return std::hypot(x - cx, y - cy) - r * (0.5f + 0.5f * k);
}

// The gradient runs over the canvas, not the shape: `top` is the colour at y = 0 and `bottom` at y
// = h. The captures are copies because the returned function outlives the arguments.
std::function<Rgba(float, float)> Vertical(Rgba top, Rgba bottom, float h) {
    return [=](float, float y) { return Mix(top, bottom, y / h); };
}

// Three layers, bottom to top: a dark shadow sitting 3 pixels lower and 2 pixels wider on each
// side, the coloured body, then a pale gloss over its upper part, whose radius equals its half
// height and so gives round ends.
void Button(const fs::path& dir, const std::string& name, Rgba top, Rgba bottom) {
    Canvas c(256, 64);
    c.Shape([&](float x, float y) { return RoundBox(x, y, 128, 34, 126, 30, 18); },
            [](float, float) {
                return Rgba{0, 0, 0, 0.35f};
            });
    c.Shape([&](float x, float y) { return RoundBox(x, y, 128, 31, 124, 28, 16); }, Vertical(top, bottom, 64));
    c.Shape([&](float x, float y) { return RoundBox(x, y, 128, 16, 112, 9, 9); },
            [](float, float) {
                return Rgba{1, 1, 1, 0.25f};
            });
    c.Save(dir / (name + ".png"));
}

// Block letters of 5 by 7 cells, for the words drawn on pictures.
const std::vector<std::pair<char, std::array<const char*, 7>>> kBlockLetters = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

// Whether the point (x, y) falls on a lit cell of `text` written in block letters of `cell`
// pixels, centred on `cx` with its top at `top` (one blank column between letters).
bool BlockLetterLit(const std::string& text, float cell, float cx, float top, float x, float y) {
    // Each letter takes six columns, and the last one has no gap after it. A word of three letters
    // is 17 cells wide.
    float width = (float(text.size()) * 6 - 1) * cell;
    // Rounding down before the cast matters left of and above the text: a plain cast would turn
    // -0.5 into 0 and light cells outside the word.
    int col = int(std::floor((x - (cx - width * 0.5f)) / cell)), row = int(std::floor((y - top) / cell));
    // Column 5 of every six is the gap between letters. The same test rejects the gap after the
    // last letter, which the width limit lets through.
    if (col < 0 || row < 0 || row >= 7 || col >= int(text.size()) * 6 || col % 6 == 5) return false;
    for (const auto& [letter, rows] : kBlockLetters)
        if (letter == text[size_t(col / 6)]) return rows[size_t(row)][col % 6] == '#';
    // Reached by a space and by any character without an entry, such as a digit, a lower-case
    // letter or J, Q, X and Z. They stay blank but keep their width.
    return false;
}

void Pictures(const fs::path& dir) {
    // The plain button tile has a name of its own: "button" is the picture of the steering
    // buttons the settings show.
    Button(dir, "button_gold", {1.0f, 0.86f, 0.35f, 1}, {0.95f, 0.6f, 0.15f, 1});
    // All the button tiles share one drawing and differ only in file name and gradient.
    Button(dir, "button_green", {0.55f, 0.9f, 0.4f, 1}, {0.2f, 0.65f, 0.2f, 1});
    Button(dir, "button_red", {1.0f, 0.5f, 0.45f, 1}, {0.75f, 0.15f, 0.15f, 1});
    Button(dir, "button_blue", {0.5f, 0.75f, 1.0f, 1}, {0.2f, 0.4f, 0.85f, 1});
    {
        Canvas c(256, 256);
        c.Shape([](float x, float y) { return RoundBox(x, y, 128, 128, 126, 126, 24); },
                Vertical({0.2f, 0.3f, 0.55f, 1}, {0.08f, 0.1f, 0.25f, 1}, 256));
        // Negating a distance turns a shape inside out, so this lightens everything outside the
        // inner box and leaves the middle of the panel as it was.
        c.Shape([](float x, float y) { return -RoundBox(x, y, 128, 128, 118, 118, 20); },
                [](float, float) {
                    return Rgba{1, 1, 1, 0.15f};
                });
        c.Save(dir / "panel.png");
    }
    {
        Canvas c(480, 270);
        c.Fill(Vertical({0.25f, 0.45f, 0.85f, 1}, {0.95f, 0.6f, 0.35f, 1}, 270));
        for (int i = 0; i < 7; ++i) {
            // The radii vary in a fixed pattern: (i * 37) % 30 gives 0, 7, 14, 21, 28, 5, 12. The
            // centres lie 10 pixels below the bottom edge, so only the caps of the circles show as
            // hills.
            float cx = 40.0f + float(i) * 70, r = 40.0f + float((i * 37) % 30);
            c.Shape([&](float x, float y) { return Circle(x, y, cx, 270 + 10, r * 1.6f); },
                    [](float, float) {
                        return Rgba{0.15f, 0.35f, 0.2f, 0.9f};
                    });
        }
        // Drawn after the hills so that it covers their feet: rows from 220 down become road.
        c.Shape([](float x, float y) { return y < 220 ? 1.0f : -1.0f; },
                [](float, float) {
                    return Rgba{0.3f, 0.3f, 0.32f, 1};
                });
        // A row of dashes along the road, 30 pixels on and 30 off.
        c.Shape([](float x, float y) { return (y > 238 && y < 244 && int(x) % 60 < 30) ? -1.0f : 1.0f; },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        c.Save(dir / "menu_background.png");
    }
    {
        Canvas c(128, 128);  // lock mark
        // A ring of radius 26 and half width 8 forms the shackle. Adding 100 below y = 52 removes
        // its lower half, and the body, which starts at y = 50, hides the cut ends.
        c.Shape([](float x, float y) { return std::fabs(Circle(x, y, 64, 52, 26)) - 8 + (y > 52 ? 100.0f : 0.0f); },
                [](float, float) {
                    return Rgba{0.75f, 0.75f, 0.8f, 1};
                });
        c.Shape([](float x, float y) { return RoundBox(x, y, 64, 82, 40, 32, 8); },
                Vertical({1, 0.8f, 0.25f, 1}, {0.8f, 0.5f, 0.1f, 1}, 128));
        c.Shape([](float x, float y) { return Circle(x, y, 64, 78, 8); },
                [](float, float) {
                    return Rgba{0.2f, 0.1f, 0.05f, 1};
                });
        c.Save(dir / "lock.png");
    }
    // The colour is copied into the lambda by an initialiser, since a structured binding cannot be
    // captured by its plain name before C++20.
    for (auto [name, col] : {std::pair{"dot", Rgba{1, 1, 1, 1}}, std::pair{"dot_active", Rgba{1, 0.8f, 0.2f, 1}}}) {
        Canvas c(32, 32);
        c.Shape([](float x, float y) { return Circle(x, y, 16, 16, 12); }, [col = col](float, float) { return col; });
        c.Save(dir / (std::string(name) + ".png"));
    }
    {
        Canvas c(64, 64);  // tick for found objects: white on a green badge, readable on any background
        c.Shape([](float x, float y) { return Circle(x, y, 32, 32, 31); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        // Four pixels smaller in radius than the disc below it, which leaves a white rim around
        // the green.
        c.Shape([](float x, float y) { return Circle(x, y, 32, 32, 27); },
                [](float, float) {
                    return Rgba{0.1f, 0.55f, 0.2f, 1};
                });
        // The check: a short stroke down to the bottom point, a long one up to the right
        // (rows grow downwards).
        auto segment = [](float x, float y, float ax, float ay, float bx, float by) {
            // Distance to a line segment: the point is projected onto the line, and the clamp
            // holds the foot between the two ends, which gives strokes round caps. The two ends
            // must differ, or this divides zero by zero.
            float dx = bx - ax, dy = by - ay;
            float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
        };
        // The smaller of two distances joins the shapes, so both strokes merge at their shared
        // point (28, 44). Subtracting 5 makes the strokes 10 pixels wide.
        c.Shape([&](float x,
                    float y) { return std::min(segment(x, y, 17, 33, 28, 44), segment(x, y, 28, 44, 48, 20)) - 5; },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        c.Save(dir / "tick.png");
    }
    // Picture-game objects: simple, distinct shapes and colours.
    const Rgba colours[] = {{0.95f, 0.3f, 0.3f, 1}, {0.3f, 0.6f, 0.95f, 1}, {0.35f, 0.85f, 0.35f, 1},
                            {0.95f, 0.8f, 0.2f, 1}, {0.7f, 0.4f, 0.9f, 1},  {0.95f, 0.55f, 0.2f, 1},
                            {0.2f, 0.85f, 0.8f, 1}, {0.9f, 0.45f, 0.7f, 1}};
    // The shape repeats every four pictures while the colour does not, so pictures 1 and 5 are
    // both discs but one is red and the other purple.
    for (int i = 0; i < 8; ++i) {
        Canvas c(128, 128);
        Rgba col = colours[i];
        int kind = i % 4;
        c.Shape(
            [&](float x, float y) {
                switch (kind) {
                    case 0: return Circle(x, y, 64, 64, 50);
                    case 1: return RoundBox(x, y, 64, 64, 46, 46, 12);
                    case 2: return Star(x, y, 64, 64, 56, 5);
                    // A ring: the larger of two distances keeps only what both shapes cover, and
                    // the negated circle stands for everything outside radius 24.
                    default: return std::max(Circle(x, y, 64, 64, 54), -Circle(x, y, 64, 64, 24));
                }
            },
            [&](float x, float y) {
                return Mix(col, Rgba{col.r * 0.6f, col.g * 0.6f, col.b * 0.6f, 1}, y / 128);
            });
        c.Shape([](float x, float y) { return Circle(x, y, 48, 44, 10); },
                [](float, float) {
                    return Rgba{1, 1, 1, 0.5f};
                });
        c.Save(dir / ("object" + std::to_string(i + 1) + ".png"));
    }
    for (int i = 0; i < 3; ++i) {
        Canvas c(480, 270);  // picture-game backgrounds
        // The two indices give the pairs 0 and 4, 3 and 7, 6 and 2, so no colour is used in two
        // backgrounds.
        Rgba a = colours[(i * 3) % 8], b = colours[(i * 3 + 4) % 8];
        c.Fill([&](float x, float y) {
            // The product of sine and cosine lies between -1 and 1, so `t` stays between 0 and 1.
            // `i` shifts the wave, so the patterns differ too.
            float t = 0.5f + 0.5f * std::sin(x * 0.02f + float(i)) * std::cos(y * 0.025f);
            Rgba m = Mix(a, b, t);
            // Squeezes the channels into a narrow middle band: 0.2 becomes 0.3 and 0.95 becomes
            // 0.675. The backgrounds are therefore duller than the objects, which use the same
            // colours at full strength.
            return Rgba{m.r * 0.5f + 0.2f, m.g * 0.5f + 0.2f, m.b * 0.5f + 0.2f, 1};
        });
        c.Save(dir / ("hog_background" + std::to_string(i + 1) + ".png"));
    }
    for (int i = 0; i < 6; ++i) {
        Canvas c(480, 320);  // gallery pages
        Rgba a = colours[i], b = colours[(i + 3) % 8];
        c.Fill(Vertical(a, b, 320));
        // The pages' stars run from three points on the first to eight on the last.
        c.Shape([&](float x, float y) { return Star(x, y, 240, 160, 110, 3 + i); },
                [](float, float) {
                    return Rgba{1, 1, 1, 0.7f};
                });
        c.Save(dir / ("gallery" + std::to_string(i + 1) + ".png"));
    }
    for (int i = 0; i < 4; ++i) {
        Canvas c(128, 128);  // character portraits for the garage, in the characters' colours (tools/scenes/roster.py)
        const Rgba roster[] = {
            {0.9f, 0.22f, 0.2f, 1}, {0.25f, 0.75f, 0.3f, 1}, {0.62f, 0.38f, 0.88f, 1}, {0.16f, 0.72f, 0.72f, 1}};
        Rgba col = roster[i];
        // Dark backing disc first, then head and body over it; only the body carries the
        // character's colour.
        c.Shape([](float x, float y) { return Circle(x, y, 64, 64, 62); },
                [](float, float) {
                    return Rgba{0.1f, 0.12f, 0.2f, 1};
                });
        c.Shape([](float x, float y) { return Circle(x, y, 64, 44, 22); },
                [](float, float) {
                    return Rgba{0.98f, 0.82f, 0.65f, 1};
                });
        c.Shape([](float x, float y) { return RoundBox(x, y, 64, 100, 34, 28, 16); },
                [col](float, float) { return col; });
        c.Save(dir / ("character" + std::to_string(i + 1) + ".png"));
    }
    // The settings pictures: every value of one setting drawn unlike the others.
    auto iconBase = [](Canvas& c) {
        // An opaque tile with a margin of 4 pixels. It must be the first thing painted on an icon,
        // since it would cover anything drawn before it.
        c.Shape([](float x, float y) { return RoundBox(x, y, 48, 48, 44, 44, 14); },
                Vertical({0.3f, 0.4f, 0.6f, 1}, {0.15f, 0.2f, 0.35f, 1}, 96));
    };
    const Rgba iconInk{1, 0.85f, 0.3f, 1};
    const char* quality[] = {"low", "medium", "high"};
    for (int i = 0; i < 3; ++i) {  // graphics: one, two or three rising bars
        Canvas c(96, 96);
        iconBase(c);
        for (int b = 0; b <= i; ++b)
            c.Shape(
                [&](float x, float y) {
                    // Every bar ends at y = 78 because the centre rises by 10 as the half height
                    // grows by 10: the bars span 58 to 78, 38 to 78 and 18 to 78.
                    return RoundBox(x, y, 28.0f + float(b) * 20, 68.0f - float(b) * 10, 6, 10.0f + float(b) * 10, 3);
                },
                [&](float, float) { return iconInk; });
        c.Save(dir / (std::string(quality[i]) + ".png"));
    }
    for (int on = 0; on < 2; ++on) {  // music: a loudspeaker with sound waves, or crossed out
        Canvas c(96, 96);
        iconBase(c);
        c.Shape(
            [](float x, float y) {
                // The loudspeaker is a small box joined to a cone. The cone is kept between x = 26
                // and 46, and its half height grows from 7.6 to 25.6 on the way.
                return std::min(RoundBox(x, y, 26, 48, 8, 10, 2),
                                std::max(std::fabs(y - 48) - (x - 22) * 0.9f - 4, std::fabs(x - 36) - 10));
            },
            [](float, float) {
                return Rgba{1, 1, 1, 1};
            });
        if (on) {
            for (int k = 0; k < 2; ++k)
                c.Shape(
                    [&](float x, float y) {
                        // Two rings of radius 14 and 24 around the speaker; everything left of x =
                        // 52 is cut away, which leaves arcs opening to the right.
                        return x < 52 ? 100.0f : std::fabs(Circle(x, y, 44, 48, 14.0f + 10 * float(k))) - 2.5f;
                    },
                    [&](float, float) { return iconInk; });
        } else {
            c.Shape(
                [](float x, float y) {
                    // `a` and `b` are the distances to the two diagonals through (66, 48); 1.414,
                    // the square root of two, turns the sums into pixels. The nearer one gives a
                    // cross with 7-pixel strokes, and the square of half size 13 trims its arms.
                    float a = std::fabs((x - 66) - (y - 48)) / 1.414f, b = std::fabs((x - 66) + (y - 48)) / 1.414f;
                    return std::max(std::min(a, b) - 3.5f, std::max(std::fabs(x - 66), std::fabs(y - 48)) - 13);
                },
                [](float, float) {
                    return Rgba{1, 0.3f, 0.25f, 1};
                });
        }
        // The two names differ in the case of their first letter, which counts on a case-sensitive
        // file system, so code that loads them must spell them exactly so.
        c.Save(dir / (on ? "On.png" : "off.png"));
    }
    {
        Canvas c(96, 96);  // steering by the wheel
        iconBase(c);
        c.Shape([](float x, float y) { return std::fabs(Circle(x, y, 48, 48, 28)) - 5; },
                [&](float, float) { return iconInk; });
        c.Shape(
            [](float x, float y) {
                // One bar across the whole wheel and one from the hub downwards, reaching into the
                // rim so that no gap shows.
                return std::min(RoundBox(x, y, 48, 48, 26, 3.5f, 1), RoundBox(x, y, 48, 62, 3.5f, 14, 1));
            },
            [&](float, float) { return iconInk; });
        c.Save(dir / "steering.png");
    }
    {
        Canvas c(96, 96);  // steering by tilting the phone
        iconBase(c);
        c.Shape(
            [](float x, float y) {
                // The sampled point is turned rather than the shape: in the turned coordinates the
                // phone is an upright box centred on 0, of which only an outline of half width 3
                // is kept.
                float ca = 0.94f, sa = 0.34f;  // turned by 20 degrees
                float u = (x - 48) * ca - (y - 50) * sa, v = (x - 48) * sa + (y - 50) * ca;
                return std::fabs(RoundBox(u, v, 0, 0, 26, 15, 4)) - 3;
            },
            [](float, float) {
                return Rgba{1, 1, 1, 1};
            });
        // Only the top of a circle of radius 40 around (48, 60) survives the cut at y = 30, an arc
        // above the phone.
        c.Shape([](float x, float y) { return y > 30 ? 100.0f : std::fabs(Circle(x, y, 48, 60, 40)) - 2.5f; },
                [&](float, float) { return iconInk; });
        c.Save(dir / "tilt.png");
    }
    {
        Canvas c(96, 96);  // steering by buttons: a left and a right arrow
        iconBase(c);
        c.Shape(
            [](float x, float y) {
                return std::min(std::fabs(x - 30) * 0.6f + std::fabs(y - 48) * 0.8f - 10 + (x < 22 ? 100.0f : 0.0f),
                                std::fabs(x - 66) * 0.6f + std::fabs(y - 48) * 0.8f - 10 + (x > 74 ? 100.0f : 0.0f));
            },
            [&](float, float) { return iconInk; });
        c.Save(dir / "button.png");
    }
    for (const char* unit : {"MPH", "KMH"}) {  // the speed unit, spelt out
        Canvas c(96, 96);
        iconBase(c);
        // The letter test only answers yes or no, so 1 and -1 give hard edges without blending.
        // Three letters at 4.5 pixels a cell are 76.5 wide, which fits the 96-pixel icon.
        c.Shape([&](float x, float y) { return BlockLetterLit(unit, 4.5f, 48, 32, x, y) ? -1.0f : 1.0f; },
                [&](float, float) { return iconInk; });
        c.Save(dir / (unit[0] == 'M' ? "mph.png" : "kmh.png"));
    }
    {
        Canvas c(96, 96);  // hazard lights: a warning triangle inside a triangle
        auto triangle = [](float x, float y, float cx, float cy, float r) {
            // Equilateral, point up (y grows downwards), centre (cx, cy), inner radius r.
            float dx = std::fabs(x - cx), dy = y - cy;
            return std::max(dy - r, (dx * 0.866f - dy * 0.5f) - r);
        };
        // Three triangles share a centre and shrink from 22 to 14 to 7, each painted over the
        // last, so the borders are equally wide on every side.
        c.Shape([&](float x, float y) { return triangle(x, y, 48, 56, 22); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        c.Shape([&](float x, float y) { return triangle(x, y, 48, 56, 14); },
                [](float, float) {
                    return Rgba{0.85f, 0.1f, 0.08f, 1};
                });
        c.Shape([&](float x, float y) { return triangle(x, y, 48, 56, 7); },
                [](float, float) {
                    return Rgba{1, 1, 1, 1};
                });
        c.Save(dir / "hazard.png");
    }
    {
        Canvas c(256, 256);  // steering wheel
        // The rim covers radii 86 to 122. The spokes come next and reach radius 100, inside the
        // rim, and the red hub is painted last over their crossing.
        c.Shape([](float x, float y) { return std::fabs(Circle(x, y, 128, 128, 104)) - 18; },
                [](float, float) {
                    return Rgba{0.15f, 0.15f, 0.18f, 1};
                });
        c.Shape(
            [](float x, float y) {
                return std::min(RoundBox(x, y, 128, 128, 100, 10, 6), RoundBox(x, y, 128, 170, 10, 50, 6));
            },
            [](float, float) {
                return Rgba{0.3f, 0.3f, 0.35f, 1};
            });
        c.Shape([](float x, float y) { return Circle(x, y, 128, 128, 28); },
                [](float, float) {
                    return Rgba{0.9f, 0.2f, 0.2f, 1};
                });
        c.Save(dir / "wheel.png");
    }
    // Picture-game icons: the magnifier before the targets to find, the clock, the options
    // gear and the music button's two faces.
    {
        Canvas c(128, 128);
        c.Shape(
            [](float x, float y) {
                float dx = x - 52, dy = y - 52;
                // Axes turned by 45 degrees: `along` runs from the lens centre towards the bottom
                // right, `across` measures sideways from that line.
                float along = (dx + dy) / 1.414f, across = (dx - dy) / 1.414f;
                // The handle begins at 40, inside the rim's outer radius of 41, so the two parts
                // touch. Beyond its ends the distance is simply made large, which leaves square
                // ends.
                float handle = (along > 40 && along < 88) ? std::fabs(across) - 9 : 100.0f;
                return std::min(handle, std::fabs(Circle(x, y, 52, 52, 34)) - 7);
            },
            [](float, float y) {
                return Mix(Rgba{1, 0.9f, 0.55f, 1}, Rgba{0.85f, 0.55f, 0.15f, 1}, y / 128);
            });
        // The lens fills exactly the hole in the rim, 34 - 7 = 27, and stays partly transparent so
        // that the background shows through.
        c.Shape([](float x, float y) { return Circle(x, y, 52, 52, 27); },
                [](float, float) {
                    return Rgba{0.75f, 0.9f, 1, 0.45f};
                });
        c.Shape([](float x, float y) { return Circle(x, y, 42, 40, 8); },
                [](float, float) {
                    return Rgba{1, 1, 1, 0.8f};
                });
        c.Save(dir / "hog_glass.png");
    }
    {
        Canvas c(128, 128);
        c.Shape([](float x, float y) { return Circle(x, y, 64, 68, 54); },
                [](float, float) {
                    return Rgba{0.95f, 0.95f, 0.97f, 1};
                });
        c.Shape([](float x, float y) { return std::fabs(Circle(x, y, 64, 68, 50)) - 5; },
                [](float, float) {
                    return Rgba{0.2f, 0.25f, 0.35f, 1};
                });
        c.Shape([](float x, float y) { return RoundBox(x, y, 64, 10, 14, 8, 3); },
                [](float, float) {
                    return Rgba{0.2f, 0.25f, 0.35f, 1};
                });
        for (int i = 0; i < 12; ++i) {
            // Starts at the top and goes clockwise, since y grows downwards: i = 3 gives cx = 104
            // and cy = 68, the mark at three o'clock. Every third mark is drawn larger.
            float a = float(i) * kPi / 6, cx = 64 + std::sin(a) * 40, cy = 68 - std::cos(a) * 40;
            c.Shape([&](float x, float y) { return Circle(x, y, cx, cy, i % 3 == 0 ? 4.5f : 2.5f); },
                    [](float, float) {
                        return Rgba{0.2f, 0.25f, 0.35f, 1};
                    });
        }
        // This hand points straight up and the red one to the right, so the clock reads three.
        // Both begin under the hub, which is painted after them to hide the joint.
        c.Shape([](float x, float y) { return RoundBox(x, y, 64, 50, 3.5f, 20, 3); },
                [](float, float) {
                    return Rgba{0.15f, 0.15f, 0.2f, 1};
                });
        c.Shape([](float x, float y) { return RoundBox(x, y, 78, 68, 16, 3, 3); },
                [](float, float) {
                    return Rgba{0.9f, 0.2f, 0.2f, 1};
                });
        c.Shape([](float x, float y) { return Circle(x, y, 64, 68, 6); },
                [](float, float) {
                    return Rgba{0.15f, 0.15f, 0.2f, 1};
                });
        c.Save(dir / "hog_clock.png");
    }
    {
        Canvas c(128, 128);
        c.Shape([](float x, float y) { return Circle(x, y, 64, 64, 62); },
                Vertical({0.5f, 0.75f, 1.0f, 1}, {0.2f, 0.4f, 0.85f, 1}, 128));
        c.Shape(
            [](float x, float y) {
                float a = std::atan2(y - 64, x - 64), r = std::hypot(x - 64, y - 64);
                // The cosine goes round eight times, giving eight teeth. The radius jumps between
                // 30 and 38 with nothing in between, so the flanks run straight out from the
                // centre.
                float teeth = std::cos(a * 8) > 0.2f ? 38.0f : 30.0f;
                // Keeps what lies inside the toothed outline and outside the hole of radius 13.
                return std::max(r - teeth, -(r - 13));
            },
            [](float, float) {
                return Rgba{1, 1, 1, 0.95f};
            });
        c.Save(dir / "hog_gear.png");
    }
    for (int on = 0; on < 2; ++on) {
        Canvas c(128, 128);
        // The same green and red as the button tiles above; change them together if the two are to
        // match.
        Rgba top = on ? Rgba{0.55f, 0.9f, 0.4f, 1} : Rgba{1.0f, 0.5f, 0.45f, 1};
        Rgba bottom = on ? Rgba{0.2f, 0.65f, 0.2f, 1} : Rgba{0.75f, 0.15f, 0.15f, 1};
        c.Shape([](float x, float y) { return Circle(x, y, 64, 64, 62); }, Vertical(top, bottom, 128));
        Rgba ink{1, 1, 1, 0.95f};
        // The note is made of three overlapping shapes: the head, the stem and a flag whose part
        // left of the stem is cut off.
        c.Shape([](float x, float y) { return Circle(x, y, 50, 88, 13); }, [ink](float, float) { return ink; });
        c.Shape([](float x, float y) { return RoundBox(x, y, 60, 58, 3.5f, 32, 2); },
                [ink](float, float) { return ink; });
        c.Shape([](float x, float y) { return RoundBox(x, y, 74, 32, 16, 5, 3) + (x < 60 ? 100.0f : 0.0f); },
                [ink](float, float) { return ink; });
        if (!on)
            c.Shape(
                [](float x, float y) {
                    // A diagonal bar 12 pixels wide, kept within radius 50 so that it ends inside
                    // the badge. It comes last so that it crosses out the note.
                    return std::fabs((x - 64) - (y - 64)) / 1.414f - 6 + (Circle(x, y, 64, 64, 50) > 0 ? 100.0f : 0.0f);
                },
                [](float, float) {
                    return Rgba{0.35f, 0.05f, 0.05f, 1};
                });
        c.Save(dir / (on ? "hog_music_on.png" : "hog_music_off.png"));
    }
    {
        Canvas c(256, 256);  // the picture game's panels: a rounded board with a light rim
        c.Shape([](float x, float y) { return RoundBox(x, y, 128, 130, 126, 124, 30); },
                [](float, float) {
                    return Rgba{0, 0, 0, 0.35f};
                });
        c.Shape([](float x, float y) { return RoundBox(x, y, 128, 128, 124, 124, 28); },
                Vertical({0.98f, 0.85f, 0.45f, 1}, {0.85f, 0.55f, 0.2f, 1}, 256));
        // The dark field is 10 pixels smaller on every side than the golden board beneath it; the
        // part left uncovered is the rim.
        c.Shape([](float x, float y) { return RoundBox(x, y, 128, 128, 114, 114, 22); },
                Vertical({0.22f, 0.3f, 0.58f, 1}, {0.1f, 0.12f, 0.3f, 1}, 256));
        c.Save(dir / "hog_panel.png");
    }
    {
        // The level selection's loading panel: a dark veil with the word LOADING in stroke
        // letters (5 by 7 units each, y down) and three dots under it.
        using Seg = std::array<float, 4>;
        // The position in this list is the position in the word, so the order spells it. Each
        // stroke is a start point and an end point in letter units.
        const std::vector<std::vector<Seg>> letters = {
            {{0, 0, 0, 7}, {0, 7, 4, 7}},  // L
            {{1, 0, 3, 0},
             {3, 0, 4, 1},
             {4, 1, 4, 6},
             {4, 6, 3, 7},
             {3, 7, 1, 7},
             {1, 7, 0, 6},
             {0, 6, 0, 1},
             {0, 1, 1, 0}},                                    // O
            {{0, 7, 2, 0}, {2, 0, 4, 7}, {1, 4.5f, 3, 4.5f}},  // A
            {{0, 0, 0, 7},
             {0, 0, 2.5f, 0},
             {2.5f, 0, 4, 1.5f},
             {4, 1.5f, 4, 5.5f},
             {4, 5.5f, 2.5f, 7},
             {2.5f, 7, 0, 7}},                           // D
            {{2, 0, 2, 7}, {1, 0, 3, 0}, {1, 7, 3, 7}},  // I
            {{0, 7, 0, 0}, {0, 0, 4, 7}, {4, 7, 4, 0}},  // N
            {{4, 1, 3, 0},
             {3, 0, 1, 0},
             {1, 0, 0, 1},
             {0, 1, 0, 6},
             {0, 6, 1, 7},
             {1, 7, 3, 7},
             {3, 7, 4, 6},
             {4, 6, 4, 4},
             {4, 4, 2, 4}},  // G
        };
        // Letters advance by 7 units, so the word is 6 * 7 + 5 = 47 wide, and half of that, 23.5,
        // centres it on x = 240. At 7 pixels a unit the letters are 49 pixels high.
        const float unit = 7, left = 240 - 23.5f * unit, top = 96;
        auto segment = [](float x, float y, const Seg& s) {
            float dx = s[2] - s[0], dy = s[3] - s[1];
            // The floor on the squared length keeps a stroke with equal ends from dividing by
            // zero; it would draw a dot.
            float t = std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
            return std::hypot(x - (s[0] + t * dx), y - (s[1] + t * dy));
        };
        Canvas c(480, 270);
        c.Fill(Vertical({0.05f, 0.07f, 0.16f, 0.92f}, {0.1f, 0.14f, 0.3f, 0.92f}, 270));
        c.Shape(
            [&](float x, float y) {
                float d = 1e9f;
                for (size_t i = 0; i < letters.size(); ++i) {
                    // Moves the pixel into the units of letter `i`, with that letter's top left
                    // corner at 0.
                    float ux = (x - left) / unit - float(i) * 7, uy = (y - top) / unit;
                    for (const Seg& s : letters[i]) d = std::min(d, segment(ux, uy, s));
                }
                // Strokes reach 0.55 units to either side. Multiplying by `unit` turns the
                // distance back into pixels, without which the soft edge would be seven times too
                // wide.
                return (d - 0.55f) * unit;
            },
            Vertical({1, 0.9f, 0.4f, 1}, {1, 0.6f, 0.15f, 1}, 270));
        for (int i = 0; i < 3; ++i)
            c.Shape([i](float x, float y) { return Circle(x, y, 210.0f + float(i) * 30, 190, 8); },
                    [i](float, float) {
                        // The dots grow more solid from left to right, with alpha 0.4, 0.7 and 1.
                        return Rgba{1, 1, 1, 0.4f + 0.3f * float(i)};
                    });
        c.Save(dir / "loading.png");
    }
    {
        // The gallery's credit pages: two lines of block letters (5 by 7 cells) on a card, and
        // the backdrop square behind the credits roll.
        struct Page {
            const char* title;
            const char* line;
            Rgba top, bottom;
        };
        const Page pages[] = {
            {"CREDITS", "SWIPE GALLERY", {0.3f, 0.45f, 0.9f, 1}, {0.12f, 0.16f, 0.45f, 1}},
            {"PICTURES", "DRAWN BY CODE", {0.95f, 0.55f, 0.3f, 1}, {0.55f, 0.2f, 0.3f, 1}},
            {"SOUNDS", "MADE BY CODE", {0.35f, 0.8f, 0.55f, 1}, {0.1f, 0.4f, 0.35f, 1}},
            {"THANK YOU", "FOR PLAYING", {0.8f, 0.45f, 0.9f, 1}, {0.35f, 0.15f, 0.5f, 1}},
        };
        for (int i = 0; i < 4; ++i) {
            const Page& pg = pages[i];
            Canvas c(360, 200);
            c.Shape([](float x, float y) { return RoundBox(x, y, 180, 100, 178, 98, 22); },
                    Vertical(pg.top, pg.bottom, 200));
            c.Shape([](float x, float y) { return std::fabs(RoundBox(x, y, 180, 100, 168, 88, 16)) - 2; },
                    [](float, float) {
                        return Rgba{1, 1, 1, 0.35f};
                    });
            // Made into strings once per page, because the calls below run for every pixel and
            // would otherwise build a new string each time.
            const std::string title = pg.title, line = pg.line;
            // The longest title has 9 characters, 53 cells of 6 pixels or 318 in all, which still
            // fits between the frame lines on the 360-pixel card. A longer title needs a smaller
            // cell.
            c.Shape([&](float x, float y) { return BlockLetterLit(title, 6, 180, 48, x, y) ? -1.0f : 1.0f; },
                    [](float, float) {
                        return Rgba{1, 0.92f, 0.5f, 1};
                    });
            c.Shape([&](float x, float y) { return BlockLetterLit(line, 3.5f, 180, 124, x, y) ? -1.0f : 1.0f; },
                    [](float, float) {
                        return Rgba{1, 1, 1, 0.95f};
                    });
            c.Save(dir / ("credits" + std::to_string(i + 1) + ".png"));
        }
        Canvas c(256, 256);
        c.Fill([](float x, float y) {
            // 181 is about the distance from the centre to a corner, so `r` runs from 0 in the
            // middle to 1 in the corners.
            float r = std::hypot(x - 128, y - 128) / 181;
            float rays = 0.5f + 0.5f * std::cos(std::atan2(y - 128, x - 128) * 12);
            Rgba m = Mix(Rgba{0.2f, 0.28f, 0.55f, 1}, Rgba{0.05f, 0.06f, 0.16f, 1}, std::min(r, 1.0f));
            // Twelve rays lighten the colour by a quarter at most, and their strength falls to
            // nothing towards the corners.
            return Mix(m, Rgba{0.35f, 0.45f, 0.8f, 1}, rays * 0.25f * (1 - std::min(r, 1.0f)));
        });
        c.Save(dir / "gallery_backdrop.png");
    }
    {
        // The levels' outcome banners: a ribbon with LEVEL COMPLETE (green, with a star) or
        // LEVEL FAILED (red, with a cross) in block letters of 5 by 7 cells.
        struct Banner {
            const char* file;
            const char* word;
            Rgba top, bottom;
            bool star;
        };
        const Banner banners[] = {
            {"level_complete", "COMPLETE", {0.45f, 0.9f, 0.4f, 1}, {0.1f, 0.5f, 0.2f, 1}, true},
            {"level_failed", "FAILED", {1.0f, 0.5f, 0.4f, 1}, {0.6f, 0.1f, 0.12f, 1}, false},
        };
        for (const Banner& b : banners) {
            Canvas c(420, 150);
            // The badge and the words both go on top of this ribbon, so it has to be painted
            // first.
            c.Shape([](float x, float y) { return RoundBox(x, y, 210, 75, 206, 71, 26); },
                    Vertical(b.top, b.bottom, 150));
            c.Shape([](float x, float y) { return std::fabs(RoundBox(x, y, 210, 75, 196, 61, 20)) - 2.5f; },
                    [](float, float) {
                        return Rgba{1, 1, 1, 0.5f};
                    });
            if (b.star)
                c.Shape([](float x, float y) { return Star(x, y, 52, 75, 34, 5); },
                        [](float, float) {
                            return Rgba{1, 0.9f, 0.3f, 1};
                        });
            else
                c.Shape(
                    [](float x, float y) {
                        float a = std::fabs((x - 52) - (y - 75)) / 1.414f, d = std::fabs((x - 52) + (y - 75)) / 1.414f;
                        // The same cross as on the music icon, here trimmed by a circle so that
                        // its arms end in curves.
                        return std::max(std::min(a, d) - 7, Circle(x, y, 52, 75, 30));
                    },
                    [](float, float) {
                        return Rgba{1, 1, 1, 0.95f};
                    });
            const std::string level = "LEVEL", word = b.word;
            c.Shape([&](float x, float y) { return BlockLetterLit(level, 4.5f, 240, 22, x, y) ? -1.0f : 1.0f; },
                    [](float, float) {
                        return Rgba{1, 1, 1, 0.95f};
                    });
            // Eight letters at 6 pixels a cell are 282 wide, so COMPLETE spans x = 99 to 381 and
            // clears the star, whose right tip is at 86. A longer word could run into the badge.
            c.Shape([&](float x, float y) { return BlockLetterLit(word, 6.0f, 240, 68, x, y) ? -1.0f : 1.0f; },
                    [](float, float) {
                        return Rgba{1, 0.95f, 0.6f, 1};
                    });
            c.Save(dir / (std::string(b.file) + ".png"));
        }
    }
}

// ---------------------------------------------------------------- sounds
// Short sounds are 16-bit mono WAV at 22.05 kHz; music and every sound of a second or more is
// Ogg Vorbis (the game decodes both), so the web page's download stays small.

constexpr int kRate = 22050;
// Besides being the tunes' sample rate, this value is what Save goes by: a clip of this rate is
// stored as Ogg whatever its length.
constexpr int kMusicRate = 44100;
constexpr float kLongSoundSeconds = 1.0f;
constexpr float kVorbisQuality = 0.1f;  // about 80 kbit/s for stereo music

// A mono or interleaved-stereo clip.
struct Sound {
    // Values are meant to lie between -1 and 1; both writers clamp them. In stereo, left and right
    // alternate, so frame i sits at 2i and 2i + 1, and the length in time must be divided by the
    // channel count.
    std::vector<float> samples;
    int rate = kRate;
    int channels = 1;
    float seconds() const { return float(samples.size()) / float(channels) / float(rate); }
};

void SaveWav(const fs::path& p, const Sound& s) {
    FILE* f = std::fopen(p.string().c_str(), "wb");
    if (!f) return;
    // These write the number as it lies in memory. WAV fields are little-endian, so the tool has
    // to run on a little-endian machine, as the samples below require too.
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = uint32_t(s.samples.size() * 2);
    uint16_t channels = uint16_t(s.channels);
    std::fwrite("RIFF", 1, 4, f);
    // What follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the data
    // chunk's header, 36 in all, plus the samples. All sizes are known beforehand, so nothing has
    // to be patched later.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format chunk holds 16 bytes, and the 1 after it marks plain PCM.
    u32(16);
    u16(1);
    u16(channels);
    u32(uint32_t(s.rate));
    // Bytes per second, then bytes per frame: for a mono clip at 22050 Hz these are 44100 and 2.
    u32(uint32_t(s.rate * 2 * channels));
    u16(uint16_t(2 * channels));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float v : s.samples) {
        // The clamp keeps loud peaks from overflowing the 16-bit cast. Full scale is 32000, a
        // little under the type's limit of 32767.
        int16_t q = int16_t(std::clamp(v, -1.0f, 1.0f) * 32000);
        std::fwrite(&q, 2, 1, f);
    }
    std::fclose(f);
}

// Encodes with libvorbis (variable bit rate) into one Ogg stream.
bool SaveOgg(const fs::path& p, const Sound& s) {
    FILE* f = std::fopen(p.string().c_str(), "wb");
    if (!f) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, s.channels, s.rate, kVorbisQuality) != 0) {
        // Only the info structure exists at this point, so it is the only encoder state to release
        // before leaving.
        vorbis_info_clear(&info);
        std::fclose(f);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "lane-runner assetgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number tells streams in one file apart. There is just one here, so a constant is
    // enough and does not vary between runs.
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    // The page only points into memory owned by the stream, so it must be written before the next
    // call that asks the stream for a page.
    auto writePage = [&] {
        std::fwrite(page.header, 1, size_t(page.header_len), f);
        std::fwrite(page.body, 1, size_t(page.body_len), f);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // A decoder needs the three header packets first and in this order. The flush after them
    // forces them onto finished pages, so the audio starts on a page of its own, as Ogg Vorbis
    // requires.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    constexpr int kChunkFrames = 4096;
    size_t frames = s.samples.size() / size_t(s.channels);
    size_t done = 0;
    bool ended = false;
    // The loop runs until the page marked as the stream's end is written, not until the samples
    // run out, because the encoder still holds audio at that moment.
    while (!ended) {
        // Falls to 0 once every frame has been handed over, which leads to the branch that closes
        // the stream. An empty clip goes there at once.
        size_t n = std::min<size_t>(kChunkFrames, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
        } else {
            // The encoder wants one array per channel, so the interleaved samples are pulled apart
            // here. The buffer belongs to libvorbis and is filled before vorbis_analysis_wrote
            // says how much of it is used.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < s.channels; ++c)
                    buffer[c][i] = std::clamp(s.samples[(done + i) * size_t(s.channels) + size_t(c)], -1.0f, 1.0f);
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // Blocks overlap and vary in size, so a chunk may yield none, one or several; each is
        // drained before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            // The packet is collected through the bitrate manager rather than taken from
            // vorbis_analysis, hence its null argument.
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // A page comes out only when enough packets have gathered, or when the last packet
                // has arrived.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    // Taken down in reverse order of dependence: the block uses the analysis state, which uses the
    // info, so the info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Buffered data may reach the disk only now, so a failed close counts as a failed save.
    return std::fclose(f) == 0;
}

// Writes NAME.ogg or NAME.wav and removes the other, left from an older build.
void Save(const fs::path& dir, const std::string& name, const Sound& s) {
    // The limit is inclusive: "fail" lasts exactly 1 second and becomes Ogg, while the half-second
    // engine loop stays WAV.
    bool ogg = s.rate == kMusicRate || s.seconds() >= kLongSoundSeconds;
    // With an error code the removal does not throw, and finding no old file is the usual case.
    std::error_code ec;
    fs::remove(dir / (name + (ogg ? ".wav" : ".ogg")), ec);
    if (ogg)
        SaveOgg(dir / (name + ".ogg"), s);
    else
        SaveWav(dir / (name + ".wav"), s);
}

// Builds a mono clip by calling `fn` once per sample in rising order of time, in seconds.
// Functions that carry state from sample to sample, such as filters and noise, rely on that order.
// Half a second gives 11025 samples.
Sound Tone(float seconds, const std::function<float(float)>& fn) {
    Sound s;
    s.samples.resize(size_t(seconds * kRate));
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = fn(float(i) / kRate);
    return s;
}

// The same noise on every run: a 32-bit xorshift mapped to -1..1.
class Noise {
public:
    // A xorshift whose state is 0 would return 0 for ever, so that seed is replaced by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dividing by 2 to the power 31 maps the 32-bit state to 0..2, and subtracting 1 centres
        // it.
        return float(state_) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// Noise through a one-pole low-pass whose cut-off (0..1 of the sample rate's range) may change.
Sound FilteredNoise(float seconds, uint32_t seed, const std::function<float(float)>& cutoff,
                    const std::function<float(float)>& envelope) {
    Noise noise(seed);
    // The filter's memory. The lambda holds it by reference, which works because Tone has finished
    // with the lambda before this function returns.
    float low = 0;
    return Tone(seconds, [&](float t) {
        // Moves a fraction of the way towards each new noise value: 1 passes the noise unchanged,
        // while small values follow slowly and sound duller. The clamp stops a cut-off above 1
        // from overshooting.
        low += (noise() - low) * std::clamp(cutoff(t), 0.0f, 1.0f);
        return low * envelope(t);
    });
}

// Semitones are counted from A at 440 Hz: 12 gives 880 and -24 gives 110.
float Note(int semitone) { return 440.0f * std::pow(2.0f, float(semitone) / 12.0f); }

// A plucked note: a short attack (no click), an exponential decay, two harmonics.
float Pluck(float freq, float t, float decay) {
    // Nothing sounds before the note's start; without this a negative time would make the decay
    // term grow.
    if (t < 0) return 0;
    // Rises over the first 5 milliseconds.
    float attack = std::min(1.0f, t / 0.005f);
    float wave = std::sin(2 * kPi * freq * t) + 0.3f * std::sin(4 * kPi * freq * t);
    return wave * attack * std::exp(-t * decay);
}

// A looping tune of 44.1 kHz stereo: bars of a chord progression repeated to at least
// `minSeconds`, each bar four beats. The arpeggio sits left of centre, the pad and the melody of
// the second half right of it, the bass and a soft kick in the middle. Every note starts and ends
// within its own beat, so the loop joins without a click.
Sound Music(const std::vector<int>& chords, float beat, float gain, float minSeconds, uint32_t seed) {
    float bar = beat * 4;
    int bars = int(std::ceil(minSeconds / bar));
    // Rounds the bar count up to whole passes of the progression, so the loop ends on its last
    // chord. The menu tune has bars of 2 seconds: 30 seconds need 15 bars, and four chords make it
    // 16, or 32 seconds.
    bars += bars % int(chords.size()) == 0 ? 0 : int(chords.size()) - bars % int(chords.size());
    Sound s;
    s.rate = kMusicRate;
    s.channels = 2;
    size_t frames = size_t(float(bars) * bar * float(kMusicRate));
    s.samples.assign(frames * 2, 0.0f);
    Noise noise(seed);
    static const int arp[] = {0, 4, 7, 12, 7, 4, 0, 7};
    static const int tune[] = {12, 11, 7, 4, 7, 12, 14, 12};
    // Half a beat, so a bar has eight steps, one for each entry of `arp`.
    float step = beat / 2;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kMusicRate;
        // Rounding at the very end could give a bar past the last one, so the index is held to the
        // range.
        int b = std::min(bars - 1, int(t / bar));
        int root = chords[size_t(b) % chords.size()];
        float inBar = t - float(b) * bar;
        int n = int(inBar / step);
        float inStep = inBar - float(n) * step;
        float inBeat = std::fmod(inBar, beat);
        // The melody joins halfway: with 16 bars, from the ninth on.
        bool second = b >= bars / 2;
        float lead = Pluck(Note(root + arp[n % 8]), inStep, 7);
        // The melody plays on even steps only, at the start of each beat. Adding the bar number to
        // the index moves the tune on by one note per bar, so neighbouring bars differ.
        float melody =
            second && n % 2 == 0 ? Pluck(Note(root + tune[(n / 2 + b) % 8] + 12), std::fmod(inBar, beat), 4) : 0;
        // The bass sine runs on the clip's own time and can be anywhere in its swing when a beat
        // begins. Fading in over 10 milliseconds and out over 20 keeps each beat's edges, and the
        // loop's, free of clicks.
        float bassEnv = std::min(1.0f, inBeat / 0.01f) * std::min(1.0f, (beat - inBeat) / 0.02f);
        float bass = std::sin(2 * kPi * Note(root - 24) * t) * bassEnv;
        // Two held notes, the third and the fifth of the chord an octave down, swelling and fading
        // over 0.3 seconds at either end of the bar.
        float pad = (std::sin(2 * kPi * Note(root - 12 + 4) * t) + std::sin(2 * kPi * Note(root - 12 + 7) * t)) * 0.5f *
                    std::min(1.0f, inBar / 0.3f) * std::min(1.0f, (bar - inBar) / 0.3f);
        float kickFreq = 50 + 90 * std::exp(-inBeat * 30);
        // Sounds on the first and third beats. The pitch starts near 140 Hz and drops towards 50,
        // and the gate closes after half a beat, when the decay has made it faint.
        float kick = std::sin(2 * kPi * kickFreq * inBeat) * std::exp(-inBeat * 12) * (n % 4 == 0 ? 1.0f : 0.0f);
        // Short bursts of noise on the off-beat steps. The generator is called for every frame,
        // sounding or not, so its sequence does not depend on the gate.
        float hat = noise() * std::exp(-inStep * 80) * 0.15f * (n % 2 == 1 ? 1.0f : 0.0f);
        float mid = bass * 0.3f + kick * 0.35f;
        // The sum is not limited here; `gain` sets the level, and SaveOgg cuts off whatever still
        // exceeds 1.
        s.samples[i * 2 + 0] = (mid + lead * 0.4f + pad * 0.08f + melody * 0.15f + hat * 0.7f) * gain;
        s.samples[i * 2 + 1] = (mid + lead * 0.2f + pad * 0.16f + melody * 0.3f + hat * 1.0f) * gain;
    }
    return s;
}

// The bus's engine: half a second of a low buzz whose partials all fit the loop whole, so it
// repeats seamlessly (a short WAV: a decoded Ogg's ends would not join exactly); the game
// raises its pitch with the speed.
Sound EngineLoop() {
    constexpr float kIdleHz = 40.0f;  // 20 cycles in the loop
    return Tone(0.5f, [](float t) {
        float s = 0;
        // Partial h has h times the pitch and 1/h of the strength. Multiples of 40 Hz all complete
        // whole cycles in half a second, and the fixed phase offsets do not change that.
        for (int h = 1; h <= 6; ++h) s += std::sin(2 * kPi * kIdleHz * float(h) * t + float(h * h)) / float(h);
        // The throb must fit the loop as well: 8 a second is 4 cycles in half a second. Changing
        // the length or either rate means keeping whole cycles, or the join will click.
        float firing = 0.75f + 0.25f * std::sin(2 * kPi * 8 * t);  // cylinders: 8 a second
        return s * firing * 0.3f;
    });
}

// Two steps on a firm road, a runner's stride at the game's run speed; played in a loop.
Sound Footsteps() {
    constexpr float kStrideSeconds = 0.32f;
    // The noise runs on through both steps, so the second is not a copy of the first although the
    // envelope restarts.
    Sound steps = FilteredNoise(
        2 * kStrideSeconds, 11, [](float) { return 0.25f; },
        [](float t) {
            float local = std::fmod(t, kStrideSeconds);
            return std::exp(-local * 45) * 0.9f;
        });
    // Adds a 90 Hz thump at each step. It uses the same stride time as the envelope above, so the
    // two parts land together.
    for (size_t i = 0; i < steps.samples.size(); ++i) {
        float local = std::fmod(float(i) / kRate, kStrideSeconds);
        steps.samples[i] += std::sin(2 * kPi * 90 * local) * std::exp(-local * 50) * 0.4f;
    }
    return steps;
}

void Sounds(const fs::path& dir) {
    Save(dir, "click", Tone(0.06f, [](float t) { return std::sin(2 * kPi * 1200 * t) * std::exp(-t * 60) * 0.8f; }));
    Save(dir, "hit", Tone(0.35f, [](float t) {
             // Two very fast sines multiplied and sampled at this rate sound like noise, and they
             // need no generator or seed.
             float noise = std::sin(t * 91234.5f) * std::sin(t * 51231.7f);
             return (noise * 0.7f + std::sin(2 * kPi * 90 * t) * 0.5f) * std::exp(-t * 9);
         }));
    Save(dir, "metal_hit", Tone(0.5f, [](float t) {
             return (std::sin(2 * kPi * 780 * t) + 0.6f * std::sin(2 * kPi * 1310 * t)) * std::exp(-t * 7) * 0.5f;
         }));
    // Time appears twice in the phase, so the pitch falls twice as fast as the formula suggests:
    // 900 - 1200t, from 900 Hz down to 420 at the end.
    Save(dir, "girl_hit",
         Tone(0.4f, [](float t) { return std::sin(2 * kPi * (900 - 600 * t) * t) * std::exp(-t * 6) * 0.6f; }));
    Save(dir, "horn", Tone(0.8f, [](float t) {
             float s = std::sin(2 * kPi * 311 * t) + std::sin(2 * kPi * 392 * t);
             // Keeping only the sign of the two-note sum gives a harsh square wave. The last tenth
             // of a second fades out so that it does not stop with a click.
             return (s > 0 ? 0.35f : -0.35f) * std::min(1.0f, (0.8f - t) * 10);
         }));
    Save(dir, "indicator", Tone(0.5f, [](float t) {
             // Two ticks, a loud one at the start and a softer one a quarter of a second later;
             // the rest of the half second is silence.
             float a = t < 0.03f ? 1.0f : 0.0f, b = (t > 0.25f && t < 0.28f) ? 0.7f : 0.0f;
             return (a + b) * std::sin(2 * kPi * 2000 * t) * 0.6f;
         }));
    Save(dir, "complete", Tone(1.2f, [](float t) {
             // Steps up one note every 0.2 seconds and holds the fourth from 0.6 on. The envelope
             // keeps restarting every 0.2 seconds, so that last note is struck three times.
             int n = std::min(3, int(t / 0.2f));
             static const int up[] = {0, 4, 7, 12};
             return std::sin(2 * kPi * Note(up[n] + 3) * t) * std::exp(-std::fmod(t, 0.2f) * 4) * 0.5f;
         }));
    Save(dir, "fail",
         Tone(1.0f, [](float t) { return std::sin(2 * kPi * (330 - 150 * t) * t) * std::exp(-t * 2) * 0.5f; }));
    Save(dir, "coin", Tone(0.3f, [](float t) {
             // The pitch jumps up after 80 milliseconds while one decay runs across both notes.
             return std::sin(2 * kPi * (t < 0.08f ? 988 : 1319) * t) * std::exp(-t * 10) * 0.6f;
         }));
    Save(dir, "wrong",
         Tone(0.3f, [](float t) { return (std::sin(2 * kPi * 180 * t) > 0 ? 0.3f : -0.3f) * std::exp(-t * 5); }));
    Save(dir, "engine", EngineLoop());
    Save(dir, "footsteps", Footsteps());
    // A lane change: air rushing past, its colour rising then falling.
    Save(dir, "whoosh",
         FilteredNoise(
             0.35f, 23, [](float t) { return 0.05f + 0.5f * std::sin(kPi * t / 0.35f); },
             [](float t) { return std::sin(kPi * t / 0.35f) * 0.8f; }));
    // A landing: a falling low note under a dull knock.
    Save(dir, "thud", Tone(0.3f, [noise = Noise(37)](float t) mutable {
             return std::sin(2 * kPi * (70 - 40 * t) * t) * std::exp(-t * 14) * 0.8f +
                    noise() * std::exp(-t * 90) * 0.3f;
         }));
    constexpr float kMusicLoopSeconds = 30.0f;
    // The chord numbers are semitones from A at 440 Hz, followed by the beat in seconds and the
    // gain. Each tune has its own noise seed.
    Save(dir, "menu_music", Music({0, -4, -7, -2}, 0.5f, 0.5f, kMusicLoopSeconds, 3));
    Save(dir, "level_music", Music({-5, -5, 0, -2, -9, -7, -5, -2}, 0.4f, 0.45f, kMusicLoopSeconds, 5));
    Save(dir, "picture_music", Music({3, 0, 8, 7}, 0.6f, 0.4f, kMusicLoopSeconds, 7));
}

// The program's icon at `size` pixels: a road of three lanes running to the horizon under an
// evening sky, a coin above it, on a rounded square. `fullBleed`: the sky fills the whole
// square and the picture keeps to its middle four fifths, for a home screen that cuts its own
// shape out of it (a circle, a rounded square) and would otherwise show a margin.
void Icon(const fs::path& file, int size, bool fullBleed) {
    Canvas c(size, size);
    // The picture is laid out in 256 units, and `k` converts them to pixels. For a full-bleed icon
    // of 180 pixels k is 0.5625 and the margin `o` is 18, so the layout spans 144 pixels and 18
    // are left on each side.
    float k = float(size) / 256.0f * (fullBleed ? 0.8f : 1.0f);
    float o = fullBleed ? float(size) * 0.1f : 0.0f;
    auto tile = [&](float x, float y) {
        // With half sizes as large as the whole icon, the box reaches far past every edge, so no
        // corner or border shows. Otherwise the tile has rounded corners and a small margin.
        return fullBleed ? RoundBox(x, y, 128 * k + o, 128 * k + o, float(size), float(size), 0)
                         : RoundBox(x, y, 128 * k, 128 * k, 120 * k, 120 * k, 44 * k);
    };
    c.Shape(tile, Vertical({0.25f, 0.45f, 0.95f, 1}, {1.0f, 0.6f, 0.35f, 1}, float(size)));
    // The road: a trapezoid from the horizon to the bottom edge, clipped to the tile.
    float horizon = 120 * k + o, bottom = fullBleed ? float(size) : 248 * k;
    auto road = [&](float x, float y) {
        float t = std::clamp((y - horizon) / (bottom - horizon), 0.0f, 1.0f);
        // The road widens from 10 units either side at the horizon to 120 at the bottom, the same
        // half width as the tile.
        float half = (10 + 110 * t) * k;
        // The largest of the distances keeps only what lies in all of them, so the road stops at
        // the horizon and follows the tile's rounded corners.
        return std::max({std::fabs(x - 128 * k - o) - half, horizon - y, tile(x, y)});
    };
    c.Shape(road, Vertical({0.3f, 0.3f, 0.35f, 1}, {0.15f, 0.15f, 0.18f, 1}, float(size)));
    for (float lane : {-1.0f / 3, 1.0f / 3}) {
        auto line = [&, lane](float x, float y) {
            float t = std::clamp((y - horizon) / (bottom - horizon), 0.0f, 1.0f);
            // The lines sit a third of the way out on either side and spread with the road, so the
            // three lanes are equally wide at every height.
            float cx = 128 * k + o + lane * (10 + 110 * t) * k;
            // The square root stretches the dashes towards the viewer: of six repeats the first
            // takes 3 percent of the road's height and the last about 30. A little over half of
            // each is painted.
            float dash = std::fmod(std::sqrt(t) * 6.0f, 1.0f) < 0.55f ? -1.0f : 1.0f;
            return std::max({std::fabs(x - cx) - (1 + 3 * t) * k, horizon - y, dash, tile(x, y)});
        };
        c.Shape(line, [](float, float) { return Rgba{1, 1, 1, 0.9f}; });
    }
    // The coin is layered: this dark disc, a golden one 6 units smaller that leaves it as a rim,
    // and the star on top.
    c.Shape([&](float x, float y) { return Circle(x, y, 128 * k + o, 72 * k + o, 40 * k); },
            [](float, float) {
                return Rgba{0.55f, 0.35f, 0.05f, 1};
            });
    c.Shape([&](float x, float y) { return Circle(x, y, 128 * k + o, 72 * k + o, 34 * k); },
            Vertical({1.0f, 0.9f, 0.4f, 1}, {0.95f, 0.65f, 0.1f, 1}, 110 * k));
    c.Shape([&](float x, float y) { return Star(x, y, 128 * k + o, 72 * k + o, 22 * k, 5); },
            [](float, float) {
                return Rgba{1, 1, 0.85f, 1};
            });
    c.Save(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTPUT_CONTENT_DIR\n");
        return 2;
    }
    // The error code overloads keep folder creation from throwing. The folders have to exist
    // before anything is drawn, because the file writers open files but create no folders.
    fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "pictures", ec);
    fs::create_directories(out / "sounds", ec);
    fs::create_directories(out / "icons", ec);
    Pictures(out / "pictures");
    Sounds(out / "sounds");
    // The desktop's sizes, and the web page's (its manifest and a phone's home screen); the
    // full-bleed ones for home screens that shape icons themselves (the manifest's maskable
    // icons, and an iPhone's, which rounds its corners).
    for (int size : {48, 128, 192, 256, 512})
        Icon(out / "icons" / ("icon_" + std::to_string(size) + ".png"), size, false);
    // 192 and 512 occur in both sets, so the different name prefix keeps one kind from overwriting
    // the other.
    for (int size : {180, 192, 512}) Icon(out / "icons" / ("icon_full_" + std::to_string(size) + ".png"), size, true);
    return 0;
}
