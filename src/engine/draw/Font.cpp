/*
 * Reads a TrueType font and draws UTF-8 text with it, as one textured quad per visible glyph
 * handed to a FrameList. Loading checks the file's tables before the reader parses them, and keeps
 * the bytes for as long as the font. The first use of a pixel size bakes an atlas and metrics,
 * which later calls at that size share. Measuring and drawing split text through the same line
 * breaker, so they agree on where lines end. Until a load succeeds, sizes come out as zero and
 * nothing is drawn.
 */
#include "engine/draw/Font.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Files.h"
#include "engine/draw/FrameList.h"

// The TrueType reader, compiled into this file only (static) so no other file can clash with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace rt {
namespace {

constexpr uint32_t kFirstCodepoint = 0x20;
constexpr uint32_t kLastCodepoint = 0xFF;
// 0xFF - 0x20 + 1 = 224 glyphs. A glyph's place in the set is its code point less 0x20, so 'A'
// (0x41) is glyph 33; Find and Bake must keep to the same rule.
constexpr int kGlyphCount = int(kLastCodepoint - kFirstCodepoint + 1);
constexpr uint32_t kReplacement = '?';
constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 256;
constexpr int kGlyphGapPx = 1;  // empty texels between glyphs, so bilinear sampling stays clean
constexpr int kMinAtlasSizePx = 64;

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas
    int offsetX = 0, offsetY = 0;             // bitmap corner from the pen on the baseline, y down
    float advance = 0;
};

// Everything needed to lay out and draw at one whole pixel size. All lengths are in pixels,
// already scaled from the font's units.
struct GlyphSet {
    int pixelSize = 0;
    float ascent = 0;
    float lineHeight = 0;
    Picture atlas;  // white, coverage in alpha
    Glyph glyphs[kGlyphCount];

    // Control characters take no room; anything outside the baked range stands in as '?'.
    const Glyph* Find(uint32_t codepoint) const {
        if (codepoint < kFirstCodepoint) return nullptr;
        // The decoder's U+FFFD for malformed bytes also lies above the range, so broken input
        // shows as '?' too.
        if (codepoint > kLastCodepoint) codepoint = kReplacement;
        return &glyphs[codepoint - kFirstCodepoint];
    }
    float Advance(uint32_t codepoint) const {
        const Glyph* g = Find(codepoint);
        return g ? g->advance : 0.0f;
    }
};

// Font files are big-endian whatever the machine: bytes 01 02 read as 258. Neither reader checks
// `at`, so the caller must first know that the two or four bytes are there.
uint32_t ReadU16(const std::vector<unsigned char>& d, size_t at) { return uint32_t(d[at]) << 8 | d[at + 1]; }
uint32_t ReadU32(const std::vector<unsigned char>& d, size_t at) { return ReadU16(d, at) << 16 | ReadU16(d, at + 2); }

// The TrueType reader trusts every offset it finds, so before it sees a file this checks that
// the table directory, each table it lists and what the reader looks up inside the tables lie
// within the file. Empty when the font is sound, else why not.
std::string CheckFontBounds(const std::vector<unsigned char>& d) {
    const size_t size = d.size();
    if (size < 12) return "shorter than a font's header";
    size_t start = 0;
    if (ReadU32(d, 0) == 0x74746366) {  // 'ttcf', a collection: its first font
        if (size < 16) return "shorter than a font collection's header";
        start = ReadU32(d, 12);
        // Leaves room for the 12-byte header at `start`, so the table count can be read next. The
        // size is at least 16 here, so the subtraction cannot wrap.
        if (start > size - 12) return "its first font lies beyond the end of the file";
    }
    const size_t tables = ReadU16(d, start + 4);
    if (start + 12 + tables * 16 > size) return "its table directory runs past the end of the file";
    struct Span {
        size_t at = 0, length = 0;
        bool found = false;
    };
    Span cmap, head, hhea, hmtx, loca, glyf, maxp;
    for (size_t t = 0; t < tables; ++t) {
        const size_t rec = start + 12 + t * 16;
        const size_t at = ReadU32(d, rec + 8), length = ReadU32(d, rec + 12);
        // The length is compared with what is left after `at`, not added to it, so two large
        // 32-bit values cannot wrap round and pass where size_t has 32 bits.
        if (at > size || length > size - at) {
            return "table " + std::string(reinterpret_cast<const char*>(&d[rec]), 4) + " runs past the end of the file";
        }
        const std::string tag(reinterpret_cast<const char*>(&d[rec]), 4);
        Span* span = tag == "cmap"   ? &cmap
                     : tag == "head" ? &head
                     : tag == "hhea" ? &hhea
                     : tag == "hmtx" ? &hmtx
                     : tag == "loca" ? &loca
                     : tag == "glyf" ? &glyf
                     : tag == "maxp" ? &maxp
                                     : nullptr;
        if (span) *span = {at, length, true};
    }
    if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !loca.found || !glyf.found || !maxp.found)
        return "a table it needs is missing";
    // Each minimum covers the fields read below at fixed places: head at 50, hhea at 34, maxp at 4
    // and cmap at 2.
    if (head.length < 54 || maxp.length < 6 || hhea.length < 36 || cmap.length < 4) return "a table is too short";
    const size_t glyphs = ReadU16(d, maxp.at + 4);
    const size_t longMetrics = ReadU16(d, hhea.at + 34);
    // The first glyphs have 4 bytes each (advance and bearing), the rest 2 (bearing only) and
    // share the last advance: 5 glyphs with 3 long entries need 3 * 4 + 2 * 2 = 16 bytes. With no
    // long entry there would be no advance to share, so zero is refused.
    if (longMetrics == 0 || longMetrics * 4 + (glyphs > longMetrics ? glyphs - longMetrics : 0) * 2 > hmtx.length)
        return "its metrics table is shorter than its glyphs";
    const bool longOffsets = ReadU16(d, head.at + 50) != 0;
    const size_t entry = longOffsets ? 4 : 2;
    if ((glyphs + 1) * entry > loca.length) return "its glyph index is shorter than its glyphs";
    // The index has one entry more than there are glyphs, the end of the last one, hence `<=`.
    // Short entries hold half the offset: a stored 150 means byte 300.
    for (size_t g = 0; g <= glyphs; ++g) {
        const size_t at = longOffsets ? ReadU32(d, loca.at + g * 4) : ReadU16(d, loca.at + g * 2) * 2;
        if (at > glyf.length) return "a glyph lies beyond its glyph table";
    }
    const size_t maps = ReadU16(d, cmap.at + 2);
    if (4 + maps * 8 > cmap.length) return "its character maps run past their table";
    for (size_t m = 0; m < maps; ++m) {
        const size_t at = ReadU32(d, cmap.at + 4 + m * 8 + 4);
        // Eight bytes hold the format and either form of the length read below, the wider of which
        // ends at byte 8.
        if (at + 8 > cmap.length) return "a character map lies beyond its table";
        const uint32_t format = ReadU16(d, cmap.at + at);
        const size_t length = format >= 8 ? ReadU32(d, cmap.at + at + 4) : ReadU16(d, cmap.at + at + 2);
        if (at + length > cmap.length) return "a character map runs past its table";
    }
    return {};
}

int NextPowerOfTwo(int v) {
    // Gives 1 for anything up to 1, keeps a power of two as it is, and takes 100 to 128.
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Reads one code point and moves `i` past it; a malformed byte reads as U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    constexpr uint32_t kInvalid = 0xFFFD;
    auto byte = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    // The caller must make sure that `i` is inside the text. At least this one byte is always
    // consumed, so loops over the text move on even through malformed input.
    uint32_t lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4) return kInvalid;
    // Keeps the lead byte's payload bits: 5, 4 or 3 of them for 1, 2 or 3 bytes to follow. For C3
    // A9, 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
    uint32_t cp = lead & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a lead
        // byte and a valid character after a cut-off one is kept.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

struct Line {
    size_t begin = 0, end = 0;  // bytes of the text drawn on this line
    size_t next = 0;            // where the following line starts
    float width = 0;
    bool endsWithNewline = false;
};

// One line from `start`: up to a '\n', or, when maxWidth > 0, up to the last space before the
// first character that would overflow (a word longer than the line is cut where it overflows).
Line NextLine(const GlyphSet& set, std::string_view text, size_t start, float maxWidth) {
    float width = 0;
    bool hasBreak = false;
    Line wrapped;
    size_t i = start;
    while (i < text.size()) {
        size_t at = i;
        uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') return {start, at, i, width, true};
        float advance = set.Advance(cp);
        // A space never overflows, so spaces may hang past the edge. `at > start` lets the first
        // character through however narrow the line, otherwise the same start would come back
        // forever.
        if (maxWidth > 0 && cp != ' ' && at > start && width + advance > maxWidth)
            return hasBreak ? wrapped : Line{start, at, at, width, false};
        if (cp == ' ') {
            // The line would end before this space and the next start after it, so the space is on
            // neither. With advances of 10 and a maximum of 30, "ab cd" overflows at 'c' and gives
            // "ab", width 20, then "cd".
            wrapped = {start, at, i, width, false};
            hasBreak = true;
        }
        width += advance;
    }
    return {start, text.size(), text.size(), width, false};
}

// Visits the lines in order. A final '\n' is followed by one more, empty line, so "a\n" makes two;
// that is why the end of the text alone does not stop the loop.
template <class Visit> void ForEachLine(const GlyphSet& set, std::string_view text, float maxWidth, Visit&& visit) {
    size_t start = 0;
    for (;;) {
        Line line = NextLine(set, text, start, maxWidth);
        visit(line);
        if (!line.endsWithNewline && line.next >= text.size()) return;
        start = line.next;
    }
}

// The glyph's texels as a UV rectangle of the atlas (origin at its bottom left).
Rect GlyphUv(const Picture& atlas, const Glyph& g) {
    float w = float(atlas.Width()), h = float(atlas.Height());
    // Atlas rows count downwards, so the glyph's bottom edge, y + height, is what becomes the
    // rectangle's origin.
    return {float(g.x) / w, FlipV(float(g.y + g.height) / h), float(g.width) / w, float(g.height) / h};
}

// Cuts `dst` to `box` and its UV rectangle with it; false when nothing is left.
bool ClipToBox(Rect& dst, Rect& uv, Rect box) {
    float left = std::max(dst.x, box.x), right = std::min(dst.x + dst.width, box.x + box.width);
    float top = std::max(dst.y, box.y), bottom = std::min(dst.y + dst.height, box.y + box.height);
    if (left >= right || top >= bottom) return false;
    // `dst` grows downwards and `uv` upwards, so the cut in v is measured from the bottom: a quad
    // 10 high that loses its lowest 2 starts 0.2 of the way up and keeps 0.8 of the height. This
    // has to come before `dst` is overwritten.
    Rect cut{uv.x + (left - dst.x) / dst.width * uv.width,
             uv.y + (dst.y + dst.height - bottom) / dst.height * uv.height, (right - left) / dst.width * uv.width,
             (bottom - top) / dst.height * uv.height};
    uv = cut;
    dst = {left, top, right - left, bottom - top};
    return true;
}

bool IsPlainTranslation(const Mat4& m) {
    return m.At(0, 0) == 1 && m.At(0, 1) == 0 && m.At(1, 0) == 0 && m.At(1, 1) == 1;
}

}  // namespace

// `info` points into `data`, so the bytes must not be changed or resized after loading. Sets are
// held by pointer, so their addresses survive the vector growing, and moving a Font moves only the
// pointer to all this. Font's const methods can add sets here without a lock, so calls on one font
// must not overlap.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    std::vector<std::unique_ptr<GlyphSet>> sets;
    GlyphSet* lastUsed = nullptr;

    const GlyphSet& Glyphs(float pixelSize);
    std::unique_ptr<GlyphSet> Bake(int pixelSize) const;
};

std::unique_ptr<GlyphSet> Font::Impl::Bake(int pixelSize) const {
    auto set = std::make_unique<GlyphSet>();
    set->pixelSize = pixelSize;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    set->ascent = float(ascent) * scale;
    // Descent is negative in the font, so subtracting it adds: 800, -200 and a gap of 0 make 1000
    // units, or 16 pixels at a scale of 0.016.
    set->lineHeight = float(ascent - descent + lineGap) * scale;

    int glyphIndex[kGlyphCount];
    long paddedArea = 0;
    for (int k = 0; k < kGlyphCount; ++k) {
        Glyph& g = set->glyphs[k];
        // A character the font lacks gives index 0, the font's own missing-glyph shape, which is
        // then baked like any other.
        glyphIndex[k] = stbtt_FindGlyphIndex(&info, int(kFirstCodepoint) + k);
        int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info, glyphIndex[k], &advance, &bearing);
        stbtt_GetGlyphBitmapBox(&info, glyphIndex[k], scale, scale, &x0, &y0, &x1, &y1);
        g.advance = float(advance) * scale;
        g.offsetX = x0;
        g.offsetY = y0;
        g.width = x1 - x0;
        g.height = y1 - y0;
        paddedArea += long(g.width + kGlyphGapPx) * long(g.height + kGlyphGapPx);
    }

    // Rows of glyphs in a square-ish atlas, both sides powers of two so UVs are exact.
    int atlasWidth = NextPowerOfTwo(std::max(kMinAtlasSizePx, int(std::sqrt(double(paddedArea)) * 1.25)));
    int penX = kGlyphGapPx, penY = kGlyphGapPx, rowHeight = 0;
    for (Glyph& g : set->glyphs) {
        if (g.width <= 0 || g.height <= 0) continue;
        if (penX + g.width + kGlyphGapPx > atlasWidth) {
            penX = kGlyphGapPx;
            penY += rowHeight + kGlyphGapPx;
            rowHeight = 0;
        }
        g.x = penX;
        g.y = penY;
        penX += g.width + kGlyphGapPx;
        rowHeight = std::max(rowHeight, g.height);
    }
    int atlasHeight = NextPowerOfTwo(penY + rowHeight + kGlyphGapPx);

    std::vector<unsigned char> coverage(size_t(atlasWidth) * size_t(atlasHeight), 0);
    for (int k = 0; k < kGlyphCount; ++k) {
        const Glyph& g = set->glyphs[k];
        if (g.width <= 0 || g.height <= 0) continue;
        // Draws straight into the glyph's place in the atlas; the atlas width is the stride from
        // one row to the next.
        stbtt_MakeGlyphBitmap(&info, &coverage[size_t(g.y) * size_t(atlasWidth) + size_t(g.x)], g.width, g.height,
                              atlasWidth, scale, scale, glyphIndex[k]);
    }
    set->atlas.Resize(atlasWidth, atlasHeight);
    for (int row = 0; row < atlasHeight; ++row) {
        Rgba8* out = set->atlas.Row(row);
        const unsigned char* in = &coverage[size_t(row) * size_t(atlasWidth)];
        for (int x = 0; x < atlasWidth; ++x) out[x] = {255, 255, 255, in[x]};
    }
    return set;
}

const GlyphSet& Font::Impl::Glyphs(float pixelSize) {
    // 15.5 becomes 16, 0.2 becomes 1 and 300 becomes 256. Sizes that round alike share one set,
    // and the metrics are those of the rounded size, not of the one asked for.
    int size = std::clamp(int(std::lround(pixelSize)), kMinPixelSize, kMaxPixelSize);
    if (lastUsed && lastUsed->pixelSize == size) return *lastUsed;
    for (const auto& set : sets)
        if (set->pixelSize == size) return *(lastUsed = set.get());
    sets.push_back(Bake(size));
    return *(lastUsed = sets.back().get());
}

Font::Font() = default;
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

bool Font::Load(const std::string& path, std::string* why) {
    // The old font and its atlases go first, so a failed load leaves the font unloaded rather than
    // still holding the previous one.
    impl_.reset();
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    auto impl = std::make_unique<Impl>();
    switch (ReadWholeFile(path, kMaxFileBytes, impl->data)) {
        case FileRead::Read: break;
        case FileRead::CannotOpen: return fail("cannot open it");
        case FileRead::TooLarge: return fail("larger than a font may be");
        case FileRead::CannotRead: return fail("cannot read it");
    }
    if (std::string bad = CheckFontBounds(impl->data); !bad.empty()) return fail("not a usable font: " + bad);
    // Index 0 is the first font of a collection, the same one the bounds check followed.
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) return fail("not a usable font");
    impl_ = std::move(impl);
    return true;
}

bool Font::Loaded() const { return impl_ != nullptr; }

float Font::LineHeight(float pixelSize) const { return impl_ ? impl_->Glyphs(pixelSize).lineHeight : 0.0f; }

Vec2 Font::MeasureText(std::string_view text, float pixelSize, float wrapWidth) const {
    if (!impl_ || text.empty()) return {};
    const GlyphSet& set = impl_->Glyphs(pixelSize);
    Vec2 size;
    ForEachLine(set, text, wrapWidth, [&](const Line& line) {
        size.x = std::max(size.x, line.width);
        size.y += set.lineHeight;
    });
    return size;
}

void Font::DrawText(FrameList& list, std::string_view text, Rect box, float pixelSize, Color color,
                    const TextStyle& style, const Mat4& transform) const {
    if (!impl_ || text.empty() || color.a <= 0) return;
    const GlyphSet& set = impl_->Glyphs(pixelSize);
    float wrapWidth = style.wrap ? box.width : 0.0f;

    int lineCount = 0;
    ForEachLine(set, text, wrapWidth, [&](const Line&) { ++lineCount; });
    // Negative when the text is taller than the box: three lines of 20 in a height of 40 leave
    // -20, so middle alignment starts 10 above the box and ends 10 below it.
    float slack = box.height - float(lineCount) * set.lineHeight;
    float top = box.y + (style.vertical == VAlign::Middle   ? slack * 0.5f
                         : style.vertical == VAlign::Bottom ? slack
                                                            : 0.0f);
    // Glyphs land on whole pixels, so without rotation or scale they are copied texel for texel.
    Sampling sampling = IsPlainTranslation(transform) ? Sampling::Nearest : Sampling::Bilinear;

    int lineIndex = 0;
    ForEachLine(set, text, wrapWidth, [&](const Line& line) {
        float spare = box.width - line.width;
        float penX = box.x + (style.horizontal == HAlign::Center  ? spare * 0.5f
                              : style.horizontal == HAlign::Right ? spare
                                                                  : 0.0f);
        float baseline = std::round(top + float(lineIndex) * set.lineHeight + set.ascent);
        ++lineIndex;
        for (size_t i = line.begin; i < line.end;) {
            const Glyph* g = set.Find(DecodeUtf8(text, i));
            if (!g) continue;
            // Only the drawn position is rounded; the pen keeps its fraction, so errors do not add
            // up. Advances of 7.4 put glyphs at 0, 7 and 15, where rounding each advance would
            // give 14.
            Rect dst{std::round(penX) + float(g->offsetX), baseline + float(g->offsetY), float(g->width),
                     float(g->height)};
            penX += g->advance;
            // Comes after the pen has moved, so a space takes its room without a quad.
            if (g->width <= 0 || g->height <= 0) continue;
            Rect uv = GlyphUv(set.atlas, *g);
            // Clipping is done in the box's own coordinates, before `transform` applies, so the
            // cut turns and scales with the text.
            if (style.clip && !ClipToBox(dst, uv, box)) continue;
            list.DrawPicture(set.atlas, dst, color, transform, uv, sampling);
        }
    });
}

}  // namespace rt
