// The software rasterizer. One file on purpose: the span and coverage loops below are the
// renderer's inner loops, and keeping them in one translation unit lets the compiler inline
// each span function into the fill loops that choose it (split across files they become calls).
#include "engine/draw/Raster.h"

#include <atomic>
#include "engine/base/Compat.h"
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace rt {
namespace {

// ---- Pixel arithmetic ----------------------------------------------------------------------
// Pixels are handled packed in 32 bits, r in the low byte. Two channels at a time fit in the
// 16-bit lanes of kLanes (red and blue, then green and alpha shifted down by 8).

constexpr uint32_t kLanes = 0x00FF00FF;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr Rgba8 kNoTint{255, 255, 255, 255};

inline uint32_t Pack(Rgba8 c) { return BitCast<uint32_t>(c); }
inline Rgba8 Unpack(uint32_t p) { return BitCast<Rgba8>(p); }
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// round(x / 255) for x in [0, 255 * 255], in both lanes at once.
[[gnu::always_inline]] inline uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

// Source-over blending of a non-premultiplied colour with alpha a (its own alpha byte is
// ignored): colour src·a + dst·(1 − a), alpha a + dst.a·(1 − a), each rounded. The source's
// share is worked out once, so one colour over many pixels costs two products a pixel.
class Blender {
public:
    Blender(uint32_t src, uint32_t a) : keep_(255 - a) {
        // With the source alpha byte at 255 the alpha lane comes out as a + dst.a·(1 − a).
        uint32_t s = src | kOpaque;
        rb_ = (s & kLanes) * a;
        ga_ = ((s >> 8) & kLanes) * a;
    }
    void Over(Rgba8& dst) const {
        uint32_t d = Pack(dst);
        dst = Unpack(Div255Lanes(rb_ + (d & kLanes) * keep_) | Div255Lanes(ga_ + ((d >> 8) & kLanes) * keep_) << 8);
    }

private:
    uint32_t rb_, ga_, keep_;
};

[[gnu::always_inline]] [[gnu::always_inline]] inline void Blend(Rgba8& dst, uint32_t src, uint32_t a) {
    if (a >= 255)
        dst = Unpack(src | kOpaque);
    else
        Blender(src, a).Over(dst);
}

// The same for four pixels at once, each channel in a 16-bit lane: each source pixel with its
// own alpha. Alpha 255 and 0 come out exact, so neither needs a test.
constexpr int kGroup = 4;
using GroupBytes = uint8_t __attribute__((vector_size(4 * kGroup)));
using GroupLanes = uint16_t __attribute__((vector_size(8 * kGroup)));

[[gnu::always_inline]] inline void BlendGroup(Rgba8* dst, const uint32_t* src) {
    GroupBytes s, d;
    std::memcpy(&s, src, sizeof s);
    std::memcpy(&d, static_cast<const void*>(dst), sizeof d);
    GroupBytes a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    s |= GroupBytes{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    GroupLanes wa = __builtin_convertvector(a, GroupLanes);
    GroupLanes t =
        __builtin_convertvector(s, GroupLanes) * wa + __builtin_convertvector(d, GroupLanes) * (255 - wa) + 128;
    GroupBytes out = __builtin_convertvector((t + (t >> 8)) >> 8, GroupBytes);
    std::memcpy(static_cast<void*>(dst), &out, sizeof out);
}

// Row of samples over a row of pixels, skipping what is transparent.
inline void BlendTexels(Rgba8* pixels, const uint32_t* texels, int count) {
    int k = 0;
    for (; k + kGroup <= count; k += kGroup) {
        uint32_t alphas = (texels[k] | texels[k + 1] | texels[k + 2] | texels[k + 3]) >> 24;
        if (alphas) BlendGroup(pixels + k, texels + k);
    }
    for (; k < count; ++k)
        if (uint32_t alpha = texels[k] >> 24) Blend(pixels[k], texels[k], alpha);
}

// One colour over a run of pixels.
inline void BlendRun(Rgba8* pixels, int x0, int x1, Rgba8 color) {
    if (color.a == 255) {
        std::fill(pixels + x0, pixels + x1, color);
        return;
    }
    const uint32_t src[kGroup] = {Pack(color), Pack(color), Pack(color), Pack(color)};
    int x = x0;
    for (; x + kGroup <= x1; x += kGroup) BlendGroup(pixels + x, src);
    const Blender blender(Pack(color), color.a);
    for (; x < x1; ++x) blender.Over(pixels[x]);
}

// Channel by channel product, as if both were colours in [0, 1].
[[gnu::always_inline]] inline uint32_t Modulate(uint32_t p, Rgba8 tint) {
    uint32_t rb = (p & 0xFF) * tint.r | ((p >> 16) & 0xFF) * tint.b << 16;
    uint32_t ga = ((p >> 8) & 0xFF) * tint.g | (p >> 24) * tint.a << 16;
    return Div255Lanes(rb) | Div255Lanes(ga) << 8;
}

// The bilinear mix of four texels (top left, top right, bottom left, bottom right) at the
// fractions fx, fy in [0, 255] / 256 from the top left, in every channel.
[[gnu::always_inline]] inline uint32_t MixLanes(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t w00,
                                                uint32_t w01, uint32_t w10, uint32_t w11) {
    uint32_t sum = (p00 & kLanes) * w00 + (p01 & kLanes) * w01 + (p10 & kLanes) * w10 + (p11 & kLanes) * w11;
    return ((sum + 0x00800080) >> 8) & kLanes;
}
[[gnu::always_inline]] inline uint32_t MixBilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                                                   uint32_t fy) {
    uint32_t w11 = (fx * fy) >> 8, w01 = fx - w11, w10 = fy - w11, w00 = 256 - fx - fy + w11;  // sum 256
    return MixLanes(p00, p01, p10, p11, w00, w01, w10, w11) |
           MixLanes(p00 >> 8, p01 >> 8, p10 >> 8, p11 >> 8, w00, w01, w10, w11) << 8;
}

// ---- Texture sampling ----------------------------------------------------------------------
// Texel coordinates: texel (i, j) covers [i, i + 1) x [j, j + 1), rows top-down. Samplers take
// them in 16.16 fixed point, held in 64 bits so that stepping along a long span cannot overflow.

using Fixed = int64_t;
constexpr float kFixedOne = 65536.0f;
constexpr float kFixedLimit = 30000.0f;  // texels either way a starting point or step is held to

inline Fixed ToFixed(float v) { return Fixed(Clamp(v, -kFixedLimit, kFixedLimit) * kFixedOne); }
inline int WholeTexel(Fixed c) { return int(c >> 16); }
inline uint32_t Fraction256(Fixed c) { return uint32_t(c >> 8) & 0xFF; }

template <bool Repeat> [[gnu::always_inline]] inline int TexelIndex(int i, int size) {
    if (unsigned(i) < unsigned(size)) return i;
    if constexpr (Repeat) {
        i %= size;
        return i < 0 ? i + size : i;
    } else {
        return i < 0 ? 0 : size - 1;
    }
}

template <bool Repeat> [[gnu::always_inline]] inline uint32_t SampleNearest(const Picture& picture, Fixed u, Fixed v) {
    return Pack(picture.At(TexelIndex<Repeat>(WholeTexel(u), picture.Width()),
                           TexelIndex<Repeat>(WholeTexel(v), picture.Height())));
}

// `u` and `v` are taken half a texel back, so their whole part names the top left of the four
// texels mixed and their fraction the weights.
template <bool Repeat> [[gnu::always_inline]] inline uint32_t SampleBilinear(const Picture& picture, Fixed u, Fixed v) {
    int x = WholeTexel(u), y = WholeTexel(v);
    int x0 = TexelIndex<Repeat>(x, picture.Width()), x1 = TexelIndex<Repeat>(x + 1, picture.Width());
    const Rgba8* top = picture.Row(TexelIndex<Repeat>(y, picture.Height()));
    const Rgba8* bottom = picture.Row(TexelIndex<Repeat>(y + 1, picture.Height()));
    return MixBilinear(Pack(top[x0]), Pack(top[x1]), Pack(bottom[x0]), Pack(bottom[x1]), Fraction256(u),
                       Fraction256(v));
}

// `c` moved into [0, size), the period of a repeating texture.
inline float WrapTexel(float c, float size) { return c - std::floor(c / size) * size; }
inline Fixed WrapTexel(Fixed c, Fixed size) {
    if (c >= 0 && c < size) return c;
    c %= size;
    return c < 0 ? c + size : c;
}

// A repeating texture sampled at texel coordinates of any size.
inline uint32_t SampleRepeating(const Picture& picture, float u, float v, Sampling sampling) {
    u = WrapTexel(u, float(picture.Width()));
    v = WrapTexel(v, float(picture.Height()));
    if (sampling == Sampling::Nearest) return SampleNearest<true>(picture, ToFixed(u), ToFixed(v));
    return SampleBilinear<true>(picture, ToFixed(u - 0.5f), ToFixed(v - 0.5f));
}

// How many pixels from here, at most `count`, keep a coordinate that starts at `c` and moves by
// `step` a pixel within [0, limit].
inline int RunWithin(Fixed c, Fixed step, Fixed limit, int count) {
    if (c < 0 || c > limit) return 0;
    Fixed room = step > 0 ? (limit - c) / step : step < 0 ? c / -step : Fixed(count);
    return int(std::min(room + 1, Fixed(count)));
}

// Where a span's first pixel centre lands in the picture (for bilinear sampling already half a
// texel back) and how far each next pixel moves it.
struct TexelWalk {
    Fixed u = 0, v = 0, du = 0, dv = 0;
    TexelWalk Advanced(int pixels) const { return {u + du * pixels, v + dv * pixels, du, dv}; }
};

// Samples `count` pixels of one row of a picture, multiplied by `tint` when kTinted, clamped at
// the picture's edges or, with kRepeat, wrapped around them, and hands each to put(k, texel).
// Pixels whose samples need no clamping or wrapping, nearly all of them, take the direct way.
template <Sampling kSampling, bool kRepeat, bool kTinted, class Put>
[[gnu::always_inline]] inline void SampleTexelSpan(int count, TexelWalk walk, const Picture& picture, Rgba8 tint,
                                                   Put&& put) {
    constexpr bool kBilinear = kSampling == Sampling::Bilinear;
    const int width = picture.Width(), height = picture.Height();
    // Bilinear sampling also reads the texels to the right and below.
    const Fixed uLimit = (Fixed(width - kBilinear) << 16) - 1, vLimit = (Fixed(height - kBilinear) << 16) - 1;
    const Fixed uPeriod = Fixed(width) << 16, vPeriod = Fixed(height) << 16;
    const Fixed du = walk.du, dv = walk.dv;
    Fixed u = walk.u, v = walk.v;
    auto give = [&](int k, uint32_t p) {
        if constexpr (kTinted) p = Modulate(p, tint);
        put(k, p);
    };
    for (int k = 0; k < count;) {
        if constexpr (kRepeat) {
            u = WrapTexel(u, uPeriod);
            v = WrapTexel(v, vPeriod);
        }
        int run = std::min(RunWithin(u, du, uLimit, count - k), RunWithin(v, dv, vLimit, count - k));
        if (run == 0) {
            give(k, kBilinear ? SampleBilinear<kRepeat>(picture, u, v) : SampleNearest<kRepeat>(picture, u, v));
            ++k, u += du, v += dv;
            continue;
        }
        for (int end = k + run; k < end; ++k, u += du, v += dv) {
            const Rgba8* texel = picture.Row(WholeTexel(v)) + WholeTexel(u);
            if constexpr (kBilinear)
                give(k, MixBilinear(Pack(texel[0]), Pack(texel[1]), Pack(texel[width]), Pack(texel[width + 1]),
                                    Fraction256(u), Fraction256(v)));
            else
                give(k, Pack(*texel));
        }
    }
}

[[gnu::always_inline]] inline void BlendTexel(Rgba8& dst, uint32_t p) {
    if (uint32_t alpha = p >> 24) Blend(dst, p, alpha);
}

template <Sampling kSampling, bool kRepeat, bool kTinted>
void BlendTexelSpan(Rgba8* pixels, int count, TexelWalk walk, const Picture& picture, Rgba8 tint) {
    SampleTexelSpan<kSampling, kRepeat, kTinted>(count, walk, picture, tint,
                                                 [pixels](int k, uint32_t p) { BlendTexel(pixels[k], p); });
}

// Stores the samples instead; true when they are all opaque.
template <Sampling kSampling, bool kRepeat, bool kTinted>
bool StoreTexelSpan(uint32_t* texels, int count, TexelWalk walk, const Picture& picture, Rgba8 tint) {
    uint32_t alphas = 0xFF;
    SampleTexelSpan<kSampling, kRepeat, kTinted>(count, walk, picture, tint, [&](int k, uint32_t p) {
        texels[k] = p;
        alphas &= p >> 24;
    });
    return alphas == 0xFF;
}

// Rows shorter than this are sampled directly: looking them up would cost about as much.
constexpr int kMinCachedRow = 8;

using BlendSpanFunction = void (*)(Rgba8*, int, TexelWalk, const Picture&, Rgba8);
using StoreSpanFunction = bool (*)(uint32_t*, int, TexelWalk, const Picture&, Rgba8);
struct SpanFunctions {
    BlendSpanFunction blend;
    StoreSpanFunction store;
};
template <Sampling kSampling, bool kRepeat, bool kTinted> constexpr SpanFunctions kSpanFunctions{
    BlendTexelSpan<kSampling, kRepeat, kTinted>, StoreTexelSpan<kSampling, kRepeat, kTinted>};

SpanFunctions ChooseSpanFunctions(Sampling sampling, bool repeat, bool tinted) {
    constexpr Sampling N = Sampling::Nearest, B = Sampling::Bilinear;
    static constexpr SpanFunctions kTable[2][2][2] = {
        {{kSpanFunctions<N, false, false>, kSpanFunctions<N, false, true>},
         {kSpanFunctions<N, true, false>, kSpanFunctions<N, true, true>}},
        {{kSpanFunctions<B, false, false>, kSpanFunctions<B, false, true>},
         {kSpanFunctions<B, true, false>, kSpanFunctions<B, true, true>}}};
    return kTable[sampling == B][repeat][tinted];
}

// One picture drawn row by row, through a TexelCache when there is one.
class PictureRows {
public:
    PictureRows(const Picture& picture, Rgba8 tint, Sampling sampling, bool repeat, TexelCache* cache)
        : picture_(picture), tint_(tint), cache_(cache) {
        spans_ = ChooseSpanFunctions(sampling, repeat, !(tint == kNoTint));
        key_.tint = Pack(tint);
        key_.mode = uint32_t(sampling == Sampling::Nearest) | uint32_t(repeat) << 1;
        if (cache_) key_.picture = picture.Version();
    }

    // Starts reading what Draw will look up for this row, so that the lookup, nearly always
    // out of the processor's caches, overlaps the row drawn before it.
    void Prefetch(int x0, int x1, TexelWalk walk) {
        if (!cache_ || x1 - x0 < kMinCachedRow) return;
        SetKey(x1 - x0, walk);
        cache_->Prefetch(key_);
    }

    void Draw(Rgba8* pixels, int x0, int x1, TexelWalk walk) {
        int count = x1 - x0;
        if (!cache_ || count < kMinCachedRow) {
            spans_.blend(pixels + x0, count, walk, picture_, tint_);
            return;
        }
        SetKey(count, walk);
        TexelCache::Row row{};
        if (!cache_->Find(key_, row)) {
            uint32_t* texels = cache_->Insert(key_);
            if (!texels) {
                spans_.blend(pixels + x0, count, walk, picture_, tint_);
                return;
            }
            row = {texels, spans_.store(texels, count, walk, picture_, tint_)};
            cache_->Commit(row.opaque);
        }
        if (row.opaque) {
            std::memcpy(static_cast<void*>(pixels + x0), row.texels, size_t(count) * sizeof(Rgba8));
            return;
        }
        BlendTexels(pixels + x0, row.texels, count);
    }

private:
    void SetKey(int count, TexelWalk walk) {
        key_.walk[0] = walk.u, key_.walk[1] = walk.v, key_.walk[2] = walk.du, key_.walk[3] = walk.dv;
        key_.length = count;
    }

    const Picture& picture_;
    Rgba8 tint_;
    TexelCache* cache_;
    SpanFunctions spans_;
    TexelCache::Key key_;
};

// ---- Coverage ------------------------------------------------------------------------------

constexpr int kMaxPolygonPoints = 16;

// ceil(v) limited to [lo, hi]; NaN gives lo.
inline int CeilClamped(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (!(v < float(hi))) return hi;
    int whole = int(v);  // toward zero, so up already for negative v
    return whole + int(float(whole) < v);
}

// The pixels of a convex polygon (in pixels, rows down), row by row: a pixel is covered when
// its centre lies inside, with the top and left boundaries counted in and the bottom and right
// ones out. Each edge is kept with its upper end first, so two polygons sharing an edge compute
// the same crossing on every row and every pixel along it is drawn exactly once.
class ConvexSpans {
public:
    // Only rows [rowBegin, rowEnd) are given.
    ConvexSpans(const Vec2* points, int count, int width, int rowBegin, int rowEnd) : width_(width) {
        float yMin = points[0].y, yMax = points[0].y;
        for (int i = 0; i < count; ++i) {
            Vec2 a = points[i], b = points[i + 1 < count ? i + 1 : 0];
            yMin = std::min(yMin, a.y);
            yMax = std::max(yMax, a.y);
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            edges_[edgeCount_++] = {a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)};
        }
        firstRow_ = CeilClamped(yMin - 0.5f, rowBegin, rowEnd);
        endRow_ = CeilClamped(yMax - 0.5f, rowBegin, rowEnd);
    }

    int FirstRow() const { return firstRow_; }
    int EndRow() const { return endRow_; }

    // The covered columns [x0, x1) of a row; false when there are none.
    bool Columns(int row, int& x0, int& x1) const {
        float yc = float(row) + 0.5f;
        float left = 0, right = 0;
        int hits = 0;
        for (int i = 0; i < edgeCount_; ++i) {
            const Edge& e = edges_[i];
            if (yc < e.yTop || yc >= e.yBottom) continue;
            float x = e.xTop + (yc - e.yTop) * e.slope;
            left = hits == 0 ? x : std::min(left, x);
            right = hits == 0 ? x : std::max(right, x);
            ++hits;
        }
        if (hits < 2) return false;
        x0 = CeilClamped(left - 0.5f, 0, width_);
        x1 = CeilClamped(right - 0.5f, 0, width_);
        return x0 < x1;
    }

private:
    struct Edge {
        float yTop, yBottom, xTop, slope;
    };
    Edge edges_[kMaxPolygonPoints];
    int edgeCount_ = 0;
    int firstRow_ = 0, endRow_ = 0, width_ = 0;
};

// ---- 3D triangles --------------------------------------------------------------------------

using ClipVertex = Rasterizer::ClipVertex;
using ScreenVertex = Rasterizer::ScreenVertex;
using Surface = Rasterizer::Surface;
constexpr int kAttributes = Rasterizer::kAttributes;
constexpr int kValues = Rasterizer::kValues;
constexpr int kDepth = 0, kInvW = 1, kRed = 2, kGreen = 3, kBlue = 4, kAlpha = 5, kU = 6, kV = 7;

// Clip planes, as signed distances in clip space (inside when >= 0). The sides are a guard band
// well outside the view, there only to keep pixel coordinates small; the rows and columns are
// clipped exactly by the coverage.
constexpr int kClipPlanes = 6;
constexpr float kGuardBand = 2.0f;
// Smallest w a projected vertex may have.
constexpr float kMinW = 1.0e-6f;
// Depths below this are in front of the far plane at every pixel of their triangle, whatever the
// rounding of the interpolation.
constexpr float kSurelyNearer = Framebuffer::kFarDepth - 1.0e-3f;

inline float PlaneDistance(const Vec4& p, int plane) {
    switch (plane) {
        case 0: return p.z + p.w;  // near
        case 1: return p.w - p.z;  // far
        case 2: return p.x + kGuardBand * p.w;
        case 3: return kGuardBand * p.w - p.x;
        case 4: return p.y + kGuardBand * p.w;
        default: return kGuardBand * p.w - p.y;
    }
}

// Bits 0 to 5: outside the clip planes. Bits 6 to 9: outside the side of the view itself, so a
// triangle with all three corners past the same side covers no pixel. Bits 10 and 11: above
// and below the rows drawn, when only some are (the planes lie a pixel outside them).
constexpr unsigned kClipBits = (1u << kClipPlanes) - 1;
inline unsigned Outcode(const Vec4& p, const Surface& s) {
    unsigned code = 0;
    for (int plane = 0; plane < kClipPlanes; ++plane) code |= unsigned(PlaneDistance(p, plane) < 0) << plane;
    code |= unsigned(p.x + p.w < 0) << kClipPlanes | unsigned(p.w - p.x < 0) << (kClipPlanes + 1) |
            unsigned(p.y + p.w < 0) << (kClipPlanes + 2) | unsigned(p.w - p.y < 0) << (kClipPlanes + 3);
    if (s.partial)
        code |= unsigned(p.y - s.bandTop * p.w > 0) << (kClipPlanes + 4) | unsigned(p.y - s.bandBottom * p.w < 0)
                                                                               << (kClipPlanes + 5);
    return code;
}

// M * (p, 1) with the matrix's entries read once per mesh rather than per point.
struct PointTransform {
    float m[16];
    explicit PointTransform(const Mat4& matrix) { std::copy(matrix.m, matrix.m + 16, m); }
    Vec4 operator()(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
    }
};

// Always measured from the inside end, so a shared edge gives the same point in both triangles.
ClipVertex Intersect(const ClipVertex& inside, const ClipVertex& outside, float dIn, float dOut) {
    float t = dIn / (dIn - dOut);
    ClipVertex r;
    r.position = {inside.position.x + (outside.position.x - inside.position.x) * t,
                  inside.position.y + (outside.position.y - inside.position.y) * t,
                  inside.position.z + (outside.position.z - inside.position.z) * t,
                  inside.position.w + (outside.position.w - inside.position.w) * t};
    for (int k = 0; k < kAttributes; ++k)
        r.attributes[k] = inside.attributes[k] + (outside.attributes[k] - inside.attributes[k]) * t;
    return r;
}

// Sutherland-Hodgman against one plane; returns the number of points written to `out`.
int ClipAgainst(const ClipVertex* in, int count, ClipVertex* out, int plane) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& cur = in[i];
        const ClipVertex& next = in[(i + 1) % count];
        float dc = PlaneDistance(cur.position, plane), dn = PlaneDistance(next.position, plane);
        if (dc >= 0) out[written++] = cur;
        if ((dc >= 0) != (dn >= 0))
            out[written++] = dc >= 0 ? Intersect(cur, next, dc, dn) : Intersect(next, cur, dn, dc);
    }
    return written;
}

// Twice the signed area in pixels, rows down: positive when the triangle winds clockwise on
// screen, which is a front face.
inline float SignedArea2(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// How a triangle's pixels get their colour: one colour for the whole triangle, colours
// interpolated between the corners, or that times a texture. FlatTextured is one colour times a
// texture on a triangle whose corners all have the same w, so the texture lies on it without
// perspective and is walked in fixed point; it writes no depth.
enum class Shading { Flat, Gouraud, Textured, FlatTextured };

// Four pixels at a time: the opaque pixels of one row of a flat or Gouraud-shaded triangle.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Ints4 ToBytes4(Floats4 v) {
    const Floats4 lo = Floats4{} + 0.0f, hi = Floats4{} + 255.0f;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    return __builtin_convertvector(v + 0.5f, Ints4);
}

// Fog mixed in per pixel by the view distance (w), colours in [0, 255].
struct PixelFog {
    float r, g, b, start, inverseRange;
    // The fog's share at a pixel whose 1 / w is `invW`.
    float At(float invW) const { return Clamp01((1.0f / invW - start) * inverseRange); }
};

// Whether the fog's share is 0 at every pixel of a span whose 1 / w is w0 + dw * i at its pixel
// i of `count`: 1 / w moves one way along the span and the share with it, so its ends tell.
inline bool FogFreeSpan(const PixelFog& fog, float w0, float dw, int count) {
    const float w1 = w0 + dw * float(count - 1);
    return w0 > 0 && w1 > 0 && fog.At(w0) == 0 && fog.At(w1) == 0;
}

// Writes `shade` and the depth where the pixel is nearer than the depth there. With kGouraud the
// colour is interpolated; with kFog it is mixed into the fog by each pixel's distance; either
// way alpha is 255. `start` holds the values at x0 and `step` their change per pixel, as in
// FillTriangle.
template <bool kGouraud, bool kFog> void FillOpaqueNearer(Rgba8* color, float* depth, int x0, int x1,
                                                          const float* start, const float* step, uint32_t flat,
                                                          const PixelFog* fog) {
    const Rgba8 flatColor = Unpack(flat);
    // Everything the loop reads but the pixels, held here: the stores to the rows could
    // otherwise alias them and have them read again for every four pixels.
    const float z0 = start[kDepth], dz = step[kDepth], w0 = start[kInvW], dw = step[kInvW];
    const float r0 = start[kRed], dr = step[kRed], g0 = start[kGreen], dg = step[kGreen], b0 = start[kBlue],
                db = step[kBlue];
    const PixelFog mist = kFog ? *fog : PixelFog{};
    // The offsets from x0 are whole numbers, exact when stepped by 4.
    Floats4 offsets{0, 1, 2, 3};
    int x = x0;
    for (; x + 4 <= x1; x += 4, offsets += 4.0f) {
        const Floats4 offset = offsets;
        Floats4 z = z0 + dz * offset, old;
        std::memcpy(&old, depth + x, sizeof old);
        Ints4 nearer = z < old;
        Ints4 depthBits = ((Ints4)z & nearer) | ((Ints4)old & ~nearer);
        std::memcpy(depth + x, &depthBits, sizeof depthBits);
        Ints4 shade = Ints4{} + int32_t(flat);
        if constexpr (kGouraud || kFog) {
            Floats4 r = Floats4{} + float(flatColor.r), g = Floats4{} + float(flatColor.g),
                    b = Floats4{} + float(flatColor.b);
            if constexpr (kGouraud) {
                r = r0 + dr * offset;
                g = g0 + dg * offset;
                b = b0 + db * offset;
            }
            if constexpr (kFog) {
                const Floats4 invW = w0 + dw * offset;
                Floats4 f = (1.0f / invW - mist.start) * mist.inverseRange;
                f = f < 0.0f ? Floats4{} : f;
                f = f > 1.0f ? Floats4{} + 1.0f : f;
                // As the pixel-by-pixel mix does: on the colour clamped to [0, 255].
                const Floats4 lo = Floats4{}, hi = Floats4{} + 255.0f;
                r = r < lo ? lo : r > hi ? hi : r;
                g = g < lo ? lo : g > hi ? hi : g;
                b = b < lo ? lo : b > hi ? hi : b;
                r += (mist.r - r) * f;
                g += (mist.g - g) * f;
                b += (mist.b - b) * f;
            }
            shade = ToBytes4(r) | ToBytes4(g) << 8 | ToBytes4(b) << 16 | int32_t(kOpaque);
        }
        Ints4 pixels;
        std::memcpy(&pixels, static_cast<const void*>(color + x), sizeof pixels);
        pixels = (shade & nearer) | (pixels & ~nearer);
        std::memcpy(static_cast<void*>(color + x), &pixels, sizeof pixels);
    }
    for (; x < x1; ++x) {
        float offset = float(x - x0), z = start[0] + step[0] * offset;
        if (!(z < depth[x])) continue;
        depth[x] = z;
        uint32_t shade = flat;
        if constexpr (kGouraud) {
            auto at = [&](int k) { return ToByte(start[k] + step[k] * offset); };
            shade = Pack(at(kRed), at(kGreen), at(kBlue), 255);
        }
        if constexpr (kFog) {
            const float f = fog->At(start[kInvW] + step[kInvW] * offset);
            const Rgba8 c = Unpack(shade);
            shade = Pack(ToByte(float(c.r) + (fog->r - float(c.r)) * f), ToByte(float(c.g) + (fog->g - float(c.g)) * f),
                         ToByte(float(c.b) + (fog->b - float(c.b)) * f), 255);
        }
        color[x] = Unpack(shade);
    }
}

// Fills one projected triangle: values are interpolated across it as planes in screen space;
// with a texture the attributes were divided by w and are multiplied back per pixel.
template <Shading kShading> void FillTriangle(Surface& target, const ScreenVertex& v0, const ScreenVertex& v1,
                                              const ScreenVertex& v2, float area2, const MeshOptions& options,
                                              TexelCache* cache, const PixelFog* fog) {
    const Vec2 corners[3] = {{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
    ConvexSpans spans(corners, 3, target.width, target.rowBegin, target.rowEnd);
    if (spans.FirstRow() >= spans.EndRow()) return;

    float dx1 = v1.x - v0.x, dy1 = v1.y - v0.y, dx2 = v2.x - v0.x, dy2 = v2.y - v0.y;
    float inverseArea = 1.0f / area2;
    // Flat shading needs only depth (and 1 / w for fog); the other values stay zero.
    const int needed = kShading != Shading::Flat ? kValues : fog ? kInvW + 1 : kDepth + 1;
    float ddx[kValues] = {}, ddy[kValues] = {};
    for (int k = 0; k < needed; ++k) {
        float f1 = v1.values[k] - v0.values[k], f2 = v2.values[k] - v0.values[k];
        ddx[k] = (f1 * dy2 - f2 * dy1) * inverseArea;
        ddy[k] = (f2 * dx1 - f1 * dx2) * inverseArea;
    }

    const bool depthWrite = options.depthWrite;
    // Nothing has been drawn with depth yet and the triangle lies before the far plane: every
    // pixel would pass.
    const float farthest = std::max({v0.values[kDepth], v1.values[kDepth], v2.values[kDepth]});
    const bool depthTest = options.depthTest && !(target.depthCleared && farthest < kSurelyNearer);
    const Sampling sampling = options.sampling;
    const Picture* texture = options.texture;
    constexpr bool kTextured = kShading == Shading::Textured || kShading == Shading::FlatTextured;
    const float texWidth = kTextured ? float(texture->Width()) : 0.0f;
    const float texHeight = kTextured ? float(texture->Height()) : 0.0f;
    const uint32_t flat =
        Pack(ToByte(v0.values[kRed]), ToByte(v0.values[kGreen]), ToByte(v0.values[kBlue]), ToByte(v0.values[kAlpha]));
    const float dz = ddx[kDepth], dInvW = ddx[kInvW], dr = ddx[kRed], dg = ddx[kGreen], db = ddx[kBlue],
                da = ddx[kAlpha], du = ddx[kU], dv = ddx[kV];

    // FlatTextured: the one w, the tint it gives and the texture's steps along a row.
    const float flatW = 1.0f / v0.values[kInvW];
    const float uScale = flatW * texWidth, vScale = flatW * texHeight;
    const float half = sampling == Sampling::Bilinear ? 0.5f : 0.0f;
    const Rgba8 tint = Unpack(Pack(ToByte(v0.values[kRed] * flatW), ToByte(v0.values[kGreen] * flatW),
                                   ToByte(v0.values[kBlue] * flatW), ToByte(v0.values[kAlpha] * flatW)));
    const Fixed stepU = ToFixed(du * uScale), stepV = ToFixed(-dv * vScale);
    // Every pixel opaque (alpha the same 255 at all corners), tested and written with depth (a
    // test skipped above would pass everywhere).
    const bool sameAlpha = v0.values[kAlpha] == v1.values[kAlpha] && v0.values[kAlpha] == v2.values[kAlpha];
    const bool opaqueNearer = options.depthTest && depthWrite && sameAlpha && (flat >> 24) == 255;
    std::optional<PictureRows> pictureRows;
    if constexpr (kShading == Shading::FlatTextured) {
        if (tint.a == 0) return;
        pictureRows.emplace(*texture, tint, sampling, true, cache);
    }

    // FlatTextured: where a row of the texture starts, for the row's first pixel x0.
    auto flatWalk = [&](int row, int x0) {
        const float px = float(x0) + 0.5f - v0.x, py = float(row) + 0.5f - v0.y;
        const float u = v0.values[kU] + ddx[kU] * px + ddy[kU] * py, v = v0.values[kV] + ddx[kV] * px + ddy[kV] * py;
        return TexelWalk{ToFixed(WrapTexel(u * uScale, texWidth) - half),
                         ToFixed(WrapTexel(FlipV(v * flatW) * texHeight, texHeight) - half), stepU, stepV};
    };
    for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
        int x0 = 0, x1 = 0;
        if (!spans.Columns(row, x0, x1)) continue;
        if constexpr (kShading == Shading::FlatTextured) {
            int next0 = 0, next1 = 0;
            if (!depthTest && row + 1 < spans.EndRow() && spans.Columns(row + 1, next0, next1))
                pictureRows->Prefetch(next0, next1, flatWalk(row + 1, next0));
        }
        float px = float(x0) + 0.5f - v0.x, py = float(row) + 0.5f - v0.y;
        auto at = [&](int k) { return v0.values[k] + ddx[k] * px + ddy[k] * py; };
        float z = at(kDepth), invW = at(kInvW), r = at(kRed), g = at(kGreen), b = at(kBlue), a = at(kAlpha), u = at(kU),
              v = at(kV);
        const float* depth = target.DepthRow(row);
        float* depthOut = depthWrite ? target.DepthRow(row) : nullptr;
        if (depthWrite) target.depthCleared = false;
        Rgba8* color = target.ColorRow(row);
        if constexpr (kShading == Shading::FlatTextured) {
            const TexelWalk walk = flatWalk(row, x0);
            if (!depthTest) {
                pictureRows->Draw(color, x0, x1, walk);
                continue;
            }
            // The runs of pixels in front of what is there.
            for (int x = x0; x < x1;) {
                for (; x < x1 && !(z < depth[x]); ++x) z += dz;
                int start = x;
                for (; x < x1 && z < depth[x]; ++x) z += dz;
                if (start < x) pictureRows->Draw(color, start, x, walk.Advanced(start - x0));
            }
            continue;
        }
        if (kShading == Shading::Flat && !depthTest && !depthWrite && !fog) {
            if (flat >> 24) BlendRun(color, x0, x1, Unpack(flat));
            continue;
        }
        if constexpr (kShading == Shading::Flat || kShading == Shading::Gouraud) {
            if (opaqueNearer) {
                const float start[kValues] = {z, invW, r, g, b, a, u, v};
                constexpr bool kGouraud = kShading == Shading::Gouraud;
                // A span wholly nearer than the fog's start comes out the same without it.
                if (fog && !FogFreeSpan(*fog, invW, dInvW, x1 - x0))
                    FillOpaqueNearer<kGouraud, true>(color, depthOut, x0, x1, start, ddx, flat, fog);
                else
                    FillOpaqueNearer<kGouraud, false>(color, depthOut, x0, x1, start, ddx, flat, nullptr);
                continue;
            }
        }
        for (int x = x0; x < x1; ++x, z += dz, invW += dInvW, r += dr, g += dg, b += db, a += da, u += du, v += dv) {
            if (depthTest && !(z < depth[x])) continue;
            uint32_t shade = flat;
            if constexpr (kTextured) {
                float w = 1.0f / invW;
                uint32_t texel = SampleRepeating(*texture, u * w * texWidth, FlipV(v * w) * texHeight, sampling);
                shade = Modulate(texel, Unpack(Pack(ToByte(r * w), ToByte(g * w), ToByte(b * w), ToByte(a * w))));
            } else if constexpr (kShading == Shading::Gouraud) {
                shade = Pack(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
            }
            if (fog) {
                const float f = fog->At(invW);
                const Rgba8 c = Unpack(shade);
                shade =
                    Pack(ToByte(float(c.r) + (fog->r - float(c.r)) * f), ToByte(float(c.g) + (fog->g - float(c.g)) * f),
                         ToByte(float(c.b) + (fog->b - float(c.b)) * f), c.a);
            }
            uint32_t alpha = shade >> 24;
            if (alpha == 0) continue;
            if (depthWrite) depthOut[x] = z;
            Blend(color[x], shade, alpha);
        }
    }
}

// ---- 2D quads ------------------------------------------------------------------------------

bool Inverse(const Affine2D& m, Affine2D& inverse) {
    float det = m.a * m.e - m.b * m.d;
    if (std::fabs(det) < 1.0e-12f) return false;
    float id = 1.0f / det;
    inverse.a = m.e * id;
    inverse.b = -m.b * id;
    inverse.d = -m.d * id;
    inverse.e = m.a * id;
    inverse.c = -(inverse.a * m.c + inverse.b * m.f);
    inverse.f = -(inverse.d * m.c + inverse.e * m.f);
    return true;
}

// `then` applied after `first`.
Affine2D Compose(const Affine2D& then, const Affine2D& first) {
    return {then.a * first.a + then.b * first.d,          then.a * first.b + then.b * first.e,
            then.a * first.c + then.b * first.f + then.c, then.d * first.a + then.e * first.d,
            then.d * first.b + then.e * first.e,          then.d * first.c + then.e * first.f + then.f};
}

}  // namespace

// ---- Distances -------------------------------------------------------------------------------

FartherThan::FartherThan(float distance) : distance_(distance) {
    // The limit lies within a few steps of 1 / distance.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float limit = distance <= 0 ? kInfinity : 1.0f / distance;
    while (limit > 0 && !(1.0f / limit > distance)) limit = std::nextafter(limit, 0.0f);
    while (limit < kInfinity && 1.0f / std::nextafter(limit, kInfinity) > distance)
        limit = std::nextafter(limit, kInfinity);
    limit_ = limit;
}

// ---- Texel cache ---------------------------------------------------------------------------

namespace {
// Entries per texel of room: rows are rarely shorter than this, so the table seldom fills first.
constexpr size_t kTexelsPerEntry = 64;
}  // namespace

void TexelCache::Reserve(size_t pixels, int frames) {
    if (full_ && fullBefore_ && extraFrames_ < kMaxExtraFrames) {
        ++extraFrames_;
        full_ = false;
    }
    fullBefore_ = full_;
    full_ = false;
    size_t texels = pixels * size_t(std::max(frames, 1) + extraFrames_);
    if (texels <= texels_.size()) return;
    texels_.assign(texels, 0);
    entries_.assign(std::bit_ceil(2 * texels / kTexelsPerEntry + 1), Entry{});
    Restart();
}

void TexelCache::Restart() {
    for (Entry& e : entries_) e.used = false;
    texelsUsed_ = entriesUsed_ = 0;
    pending_ = nullptr;
}

size_t TexelCache::Slot(const Key& key) const {
    uint64_t h = key.picture * 0x9E3779B97F4A7C15ull;
    for (int64_t w : key.walk) h = (h ^ uint64_t(w)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (uint64_t(key.tint) << 32 | uint32_t(key.length))) * 0x94D049BB133111EBull;
    h ^= key.mode;
    return size_t(h ^ (h >> 31)) & (entries_.size() - 1);
}

void TexelCache::Prefetch(const Key& key) const {
    if (!entries_.empty()) __builtin_prefetch(&entries_[Slot(key)]);
}

bool TexelCache::Find(const Key& key, Row& row) const {
    if (entries_.empty()) return false;
    for (size_t i = Slot(key);; i = (i + 1) & (entries_.size() - 1)) {
        const Entry& e = entries_[i];
        if (!e.used) return false;
        if (e.key == key) {
            row = {texels_.data() + e.offset, e.opaque};
            return true;
        }
    }
}

uint32_t* TexelCache::Insert(const Key& key) {
    size_t length = size_t(std::max(key.length, 0));
    if (length > texels_.size()) return nullptr;
    // Half the table stays free, so probes stay short and always end.
    if (texelsUsed_ + length > texels_.size() || 2 * (entriesUsed_ + 1) > entries_.size()) {
        Restart();
        full_ = true;
    }
    size_t i = Slot(key);
    while (entries_[i].used) i = (i + 1) & (entries_.size() - 1);
    pending_ = &entries_[i];
    *pending_ = {key, texelsUsed_, false, false};
    texelsUsed_ += length;
    return texels_.data() + pending_->offset;
}

void TexelCache::Commit(bool opaque) {
    if (!pending_) return;
    pending_->used = true;
    pending_->opaque = opaque;
    ++entriesUsed_;
    pending_ = nullptr;
}

// ---- The rows drawn -------------------------------------------------------------------------

namespace {
// How far outside the rows drawn the culling planes lie, in pixels.
constexpr float kBandMarginPx = 1.0f;
}  // namespace

void Rasterizer::Bind(int begin, int end) {
    Framebuffer& t = *target_;
    surface_.width = t.Width();
    surface_.height = t.Height();
    surface_.rowBegin = std::clamp(begin, 0, surface_.height);
    surface_.rowEnd = std::clamp(end, surface_.rowBegin, surface_.height);
    surface_.color = surface_.width > 0 && surface_.height > 0 ? t.ColorRows() : nullptr;
    surface_.depth = t.DepthRows();
    surface_.depthCleared = t.DepthCleared();
    surface_.partial = surface_.rowBegin > 0 || surface_.rowEnd < surface_.height;
    // Row y of the screen is clip-space y / w = 1 - 2 y / height.
    float h = float(std::max(surface_.height, 1));
    surface_.bandTop = 1.0f - 2.0f * (float(surface_.rowBegin) - kBandMarginPx) / h;
    surface_.bandBottom = 1.0f - 2.0f * (float(surface_.rowEnd) + kBandMarginPx) / h;
}

void Rasterizer::Unbind() {
    if (!surface_.depthCleared) target_->NoteDepthWritten();
    surface_ = {};
}

void Rasterizer::Clear(Color color) { target_->Clear(color); }

void Rasterizer::ClearRows(Color color) {
    if (!held_ || !surface_.color) return;
    const size_t begin = size_t(surface_.rowBegin) * size_t(surface_.width),
                 end = size_t(surface_.rowEnd) * size_t(surface_.width);
    FillByDoubling(surface_.color + begin, end - begin, ToRgba8(color));
    FillByDoubling(surface_.depth + begin, end - begin, Framebuffer::kFarDepth);
}

void Rasterizer::HoldRows(int begin, int end) {
    if (held_) Unbind();
    Bind(begin, end);
    held_ = true;
}

void Rasterizer::ReleaseRows() {
    if (!held_) return;
    Unbind();
    held_ = false;
}

bool Rasterizer::Acquire() {
    if (held_) return false;
    Bind(0, target_->Height());
    return true;
}

void Rasterizer::Release(bool acquired) {
    if (acquired) Unbind();
}

// ---- 3D ------------------------------------------------------------------------------------

[[gnu::always_inline]] inline void Rasterizer::ProjectPosition(const Vec4& position, ScreenVertex& s) const {
    float invW = 1.0f / position.w;
    s.x = (position.x * invW * 0.5f + 0.5f) * float(surface_.width);
    s.y = (0.5f - position.y * invW * 0.5f) * float(surface_.height);
    s.values[kDepth] = position.z * invW * 0.5f + 0.5f;
    s.values[kInvW] = invW;
}

Rasterizer::ScreenVertex Rasterizer::Project(const ClipVertex& v, bool perspective) const {
    ScreenVertex s;
    ProjectPosition(v.position, s);
    float invW = s.values[kInvW];
    for (int k = 0; k < kAttributes; ++k) s.values[kRed + k] = perspective ? v.attributes[k] * invW : v.attributes[k];
    return s;
}

void Rasterizer::ReserveVertices(size_t vertices) {
    clipVertices_.reserve(vertices);
    screenVertices_.reserve(vertices);
    outcodes_.reserve(vertices);
    shaded_.reserve(vertices);
}

void Rasterizer::DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                          const MeshOptions& options) {
    size_t count = mesh.positions.size();
    if (count == 0 || target_->Width() == 0 || target_->Height() == 0) return;
    const Mat4 mvpMatrix = viewProj * model;
    if (options.bounds && OutsideView(*options.bounds, mvpMatrix)) return;
    const PointTransform mvp(mvpMatrix);
    const bool acquired = Acquire();
    bool lit = DrawnLit(mesh, options.lit);
    bool colored = mesh.colors.size() == count;
    bool hasUv = mesh.uvs.size() == count;
    bool textured = options.texture && !options.texture->Empty();

    // Positions first; colours and UVs only for the vertices of triangles that get drawn.
    clipVertices_.resize(count);
    screenVertices_.resize(count);
    outcodes_.resize(count);
    shaded_.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        Vec4 position = mvp(mesh.positions[i]);
        clipVertices_[i].position = position;
        unsigned code = Outcode(position, surface_);
        outcodes_[i] = uint16_t(code);
        if ((code & kClipBits) == 0) ProjectPosition(position, screenVertices_[i]);
    }

    const Mat4 toModel = lit ? model.Inverse() : Mat4{};  // its transpose carries normals to world space
    const Vec3 toLight = (-light_.direction).Normalized();
    const float intensity = light_.intensity;
    auto shadeOnce = [&](uint32_t i) {
        shaded_[i] = 1;
        ClipVertex& v = clipVertices_[i];
        Color c = tint;
        if (colored)
            c = {c.r * mesh.colors[i].r, c.g * mesh.colors[i].g, c.b * mesh.colors[i].b, c.a * mesh.colors[i].a};
        if (lit) {
            Vec3 n = mesh.normals[i];
            Vec3 world{toModel.At(0, 0) * n.x + toModel.At(1, 0) * n.y + toModel.At(2, 0) * n.z,
                       toModel.At(0, 1) * n.x + toModel.At(1, 1) * n.y + toModel.At(2, 1) * n.z,
                       toModel.At(0, 2) * n.x + toModel.At(1, 2) * n.y + toModel.At(2, 2) * n.z};
            const float length = world.Length();
            const float inverse = length > 1e-12f ? 1.0f / length : 0.0f;
            const float facing = Dot(world, toLight) * inverse;
            const float diffuse = facing > 0 ? facing * intensity : 0.0f;
            const Color ambient = light_.AmbientAt(world.y * inverse);
            c.r *= ambient.r + light_.color.r * diffuse;
            c.g *= ambient.g + light_.color.g * diffuse;
            c.b *= ambient.b + light_.color.b * diffuse;
        }
        Vec2 uv = hasUv ? mesh.uvs[i] : Vec2{};
        const float attributes[kAttributes] = {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f, c.a * 255.0f, uv.x, uv.y};
        std::copy(attributes, attributes + kAttributes, v.attributes);
        if ((outcodes_[i] & kClipBits) == 0) {
            ScreenVertex& s = screenVertices_[i];
            float invW = s.values[kInvW];
            for (int k = 0; k < kAttributes; ++k) s.values[kRed + k] = textured ? attributes[k] * invW : attributes[k];
        }
    };

    auto shade = [&](uint32_t i) {
        if (!shaded_[i]) shadeOnce(i);
    };

    MeshOptions drawOptions = options;
    if (!textured) drawOptions.texture = nullptr;
    drawOptions.fog = {};
    if (options.fogged && light_.Fogged()) drawOptions.fog = {light_.fog, light_.fogStart, light_.fogEnd};
    // Given a sink, the vertex work is done here once and the sink keeps the projected triangles.
    if (sink_) sink_->BeginMesh(drawOptions);
    ForEachTriangle(mesh, [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        unsigned c0 = outcodes_[i0], c1 = outcodes_[i1], c2 = outcodes_[i2];
        if (c0 & c1 & c2) return;  // wholly outside one plane
        if (((c0 | c1 | c2) & kClipBits) == 0) {
            const ScreenVertex &a = screenVertices_[i0], &b = screenVertices_[i1], &c = screenVertices_[i2];
            float area2 = SignedArea2(a, b, c);
            if (area2 == 0 || (options.cullBackFaces && area2 < 0)) return;
            shade(i0), shade(i1), shade(i2);
            DrawScreenTriangle(a, b, c, area2, drawOptions);
        } else {
            shade(i0), shade(i1), shade(i2);
            DrawClippedTriangle(clipVertices_[i0], clipVertices_[i1], clipVertices_[i2], c0 | c1 | c2, drawOptions);
        }
    });
    Release(acquired);
}

void Rasterizer::DrawClippedTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, unsigned outcodes,
                                     const MeshOptions& options) {
    ClipVertex bufferA[kMaxPolygonPoints] = {a, b, c};
    ClipVertex bufferB[kMaxPolygonPoints];
    ClipVertex* polygon = bufferA;
    ClipVertex* scratch = bufferB;
    int count = 3;
    for (int plane = 0; plane < kClipPlanes; ++plane) {
        if (!(outcodes & (1u << plane))) continue;
        count = ClipAgainst(polygon, count, scratch, plane);
        if (count < 3) return;
        std::swap(polygon, scratch);
    }
    ScreenVertex projected[kMaxPolygonPoints];
    for (int i = 0; i < count; ++i) {
        if (!(polygon[i].position.w > kMinW)) return;
        projected[i] = Project(polygon[i], options.texture != nullptr);
    }
    // The clipped polygon is convex and keeps the triangle's winding, so a fan covers it.
    for (int i = 1; i + 1 < count; ++i) {
        const ScreenVertex &v0 = projected[0], &v1 = projected[i], &v2 = projected[i + 1];
        float area2 = SignedArea2(v0, v1, v2);
        if (area2 == 0 || (options.cullBackFaces && area2 < 0)) continue;
        DrawScreenTriangle(v0, v1, v2, area2, options);
    }
}

void Rasterizer::DrawProjectedTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float area2,
                                       const MeshOptions& options) {
    const bool acquired = Acquire();
    DrawScreenTriangle(a, b, c, area2, options);
    Release(acquired);
}

void Rasterizer::DrawScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float area2,
                                    const MeshOptions& options) {
    if (sink_) {
        sink_->AddTriangle(a, b, c, area2);
        return;
    }
    // Fog only where some of the triangle lies past the fog's start (the nearest and farthest
    // points of a triangle are corners).
    PixelFog pixelFog{};
    const PixelFog* fog = nullptr;
    if (options.fog.end > options.fog.start) {
        const float start = options.fog.start;
        if (!(fogStart_.Distance() == start)) fogStart_ = FartherThan(start);
        if (fogStart_(a.values[kInvW]) || fogStart_(b.values[kInvW]) || fogStart_(c.values[kInvW])) {
            pixelFog = {options.fog.color.r * 255.0f, options.fog.color.g * 255.0f, options.fog.color.b * 255.0f, start,
                        1.0f / (options.fog.end - start)};
            fog = &pixelFog;
        }
    }
    auto sameColour = [&](const ScreenVertex& v) {
        return std::equal(v.values + kRed, v.values + kAlpha + 1, a.values + kRed);
    };
    auto sameW = [&](const ScreenVertex& v) { return v.values[kInvW] == a.values[kInvW]; };
    if (options.texture && !fog && !options.depthWrite && sameW(b) && sameW(c) && sameColour(b) && sameColour(c))
        FillTriangle<Shading::FlatTextured>(surface_, a, b, c, area2, options, cache_, fog);
    else if (options.texture)
        FillTriangle<Shading::Textured>(surface_, a, b, c, area2, options, cache_, fog);
    else if (sameColour(b) && sameColour(c))
        FillTriangle<Shading::Flat>(surface_, a, b, c, area2, options, cache_, fog);
    else
        FillTriangle<Shading::Gouraud>(surface_, a, b, c, area2, options, cache_, fog);
}

// ---- 2D ------------------------------------------------------------------------------------

void Rasterizer::FillRect(Rect rect, Color color, const Mat4& transform) {
    DrawQuad2D(rect, transform, ToRgba8(color), nullptr, kFullUv, Sampling::Nearest);
}

void Rasterizer::DrawPicture(const Picture& picture, Rect dst, Color tint, const Mat4& transform, Rect uv,
                             Sampling sampling) {
    if (picture.Empty()) return;
    DrawQuad2D(dst, transform, ToRgba8(tint), &picture, uv, sampling);
}

void Rasterizer::DrawQuad2D(Rect rect, const Mat4& transform, Rgba8 color, const Picture* picture, Rect uv,
                            Sampling sampling) {
    if (rect.width == 0 || rect.height == 0 || color.a == 0) return;
    Affine2D toTarget = Affine2D::Of(transform);
    Vec2 corners[4];
    QuadCorners(rect, transform, corners);
    const bool acquired = Acquire();
    ConvexSpans spans(corners, 4, surface_.width, surface_.rowBegin, surface_.rowEnd);
    if (spans.FirstRow() >= spans.EndRow()) return Release(acquired);

    if (!picture) {
        for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
            int x0 = 0, x1 = 0;
            if (spans.Columns(row, x0, x1)) BlendRun(surface_.ColorRow(row), x0, x1, color);
        }
        return Release(acquired);
    }

    // Each pixel centre is carried back into the rectangle and on into texel coordinates.
    Affine2D fromTarget;
    if (!Inverse(toTarget, fromTarget)) return Release(acquired);
    float texWidth = float(picture->Width()), texHeight = float(picture->Height());
    float scaleU = uv.width * texWidth / rect.width, scaleV = uv.height * texHeight / rect.height;
    Affine2D rectToTexel{scaleU, 0,      uv.x * texWidth - rect.x * scaleU,
                         0,      scaleV, (FlipV(uv.y) - uv.height) * texHeight - rect.y * scaleV};
    Affine2D toTexel = Compose(rectToTexel, fromTarget);
    const Vec2 step{toTexel.a, toTexel.d};
    // Texel for pixel, with pixel centres on texel centres: both samplings give the same.
    bool oneToOne = toTexel.a == 1 && toTexel.b == 0 && toTexel.d == 0 && toTexel.e == 1 &&
                    toTexel.c == std::floor(toTexel.c) && toTexel.f == std::floor(toTexel.f);
    if (oneToOne) sampling = Sampling::Nearest;
    PictureRows rows(*picture, color, sampling, false, cache_);
    const float half = sampling == Sampling::Bilinear ? 0.5f : 0.0f;
    const Fixed du = ToFixed(step.x), dv = ToFixed(step.y);
    auto walk = [&](int row, int x0) {
        Vec2 texel = toTexel.Apply({float(x0) + 0.5f, float(row) + 0.5f});
        return TexelWalk{ToFixed(texel.x - half), ToFixed(texel.y - half), du, dv};
    };
    for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
        int x0 = 0, x1 = 0;
        if (!spans.Columns(row, x0, x1)) continue;
        // The next row's lookup in the cache, nearly always out of the processor's caches,
        // overlaps this row.
        int next0 = 0, next1 = 0;
        if (row + 1 < spans.EndRow() && spans.Columns(row + 1, next0, next1))
            rows.Prefetch(next0, next1, walk(row + 1, next0));
        rows.Draw(surface_.ColorRow(row), x0, x1, walk(row, x0));
    }
    Release(acquired);
}

}  // namespace rt
