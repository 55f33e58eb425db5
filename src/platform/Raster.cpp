#include "platform/Raster.h"

#include <bit>
#include <cstring>

// The picture codecs, compiled into this file only (static) so no other file can clash with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rt {
namespace {

// ---- Pixel arithmetic ----------------------------------------------------------------------
// Pixels are handled packed in 32 bits, r in the low byte. Two channels at a time fit in the
// 16-bit lanes of kLanes (red and blue, then green and alpha shifted down by 8).

constexpr uint32_t kLanes = 0x00FF00FF;
constexpr uint32_t kOpaque = 0xFF000000;

inline uint32_t Pack(Rgba8 c) { return std::bit_cast<uint32_t>(c); }
inline Rgba8 Unpack(uint32_t p) { return std::bit_cast<Rgba8>(p); }
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// round(x / 255) for x in [0, 255 * 255]; the second form does it in both lanes at once.
inline uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }
inline uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

inline uint32_t ToByte(float v) { return uint32_t(Clamp(v, 0.0f, 255.0f) + 0.5f); }

// Source-over blending of a non-premultiplied colour `src` with alpha `a` (its own alpha byte
// is ignored): colour src·a + dst·(1 − a), alpha a + dst.a·(1 − a), each rounded.
inline void Blend(Rgba8& dst, uint32_t src, uint32_t a) {
    if (a >= 255) {
        dst = Unpack(src | kOpaque);
        return;
    }
    // With the source alpha byte at 255 the alpha lane comes out as a + dst.a·(1 − a).
    uint32_t s = src | kOpaque, d = Pack(dst), keep = 255 - a;
    uint32_t rb = Div255Lanes((s & kLanes) * a + (d & kLanes) * keep);
    uint32_t ga = Div255Lanes(((s >> 8) & kLanes) * a + ((d >> 8) & kLanes) * keep);
    dst = Unpack(rb | ga << 8);
}

// Channel by channel product, as if both were colours in [0, 1].
inline uint32_t Modulate(uint32_t p, Rgba8 tint) {
    Rgba8 c = Unpack(p);
    return Pack(Div255(uint32_t(c.r) * tint.r), Div255(uint32_t(c.g) * tint.g),
                Div255(uint32_t(c.b) * tint.b), Div255(uint32_t(c.a) * tint.a));
}

// The bilinear mix of four texels (top left, top right, bottom left, bottom right) at the
// fractions fx, fy in [0, 255] / 256 from the top left, in every channel.
inline uint32_t MixBilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    uint32_t w11 = (fx * fy) >> 8, w01 = fx - w11, w10 = fy - w11, w00 = 256 - fx - fy + w11;  // sum 256
    auto lanes = [&](int shift) {
        uint32_t sum = ((p00 >> shift) & kLanes) * w00 + ((p01 >> shift) & kLanes) * w01 +
                       ((p10 >> shift) & kLanes) * w10 + ((p11 >> shift) & kLanes) * w11;
        return ((sum + 0x00800080) >> 8) & kLanes;
    };
    return lanes(0) | lanes(8) << 8;
}

// ---- Texture sampling ----------------------------------------------------------------------
// Texel coordinates: texel (i, j) covers [i, i + 1) x [j, j + 1), rows top-down. Samplers take
// them in 16.16 fixed point, which the pictures' sizes leave plenty of room for.

using Fixed = int32_t;
constexpr float kFixedOne = 65536.0f;
constexpr float kFixedLimit = 30000.0f;  // texels either way that 16.16 can hold

inline Fixed ToFixed(float v) { return Fixed(Clamp(v, -kFixedLimit, kFixedLimit) * kFixedOne); }

template <bool Repeat>
inline int TexelIndex(int i, int size) {
    if (unsigned(i) < unsigned(size)) return i;
    if constexpr (Repeat) {
        i %= size;
        return i < 0 ? i + size : i;
    } else {
        return i < 0 ? 0 : size - 1;
    }
}

template <bool Repeat>
inline uint32_t SampleNearest(const Picture& picture, Fixed u, Fixed v) {
    return Pack(picture.At(TexelIndex<Repeat>(u >> 16, picture.Width()), TexelIndex<Repeat>(v >> 16, picture.Height())));
}

// `u` and `v` are taken half a texel back, so their whole part names the top left of the four
// texels mixed and their fraction the weights.
template <bool Repeat>
inline uint32_t SampleBilinear(const Picture& picture, Fixed u, Fixed v) {
    int x = u >> 16, y = v >> 16;
    uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
    int x0 = TexelIndex<Repeat>(x, picture.Width()), x1 = TexelIndex<Repeat>(x + 1, picture.Width());
    const Rgba8* top = picture.Row(TexelIndex<Repeat>(y, picture.Height()));
    const Rgba8* bottom = picture.Row(TexelIndex<Repeat>(y + 1, picture.Height()));
    return MixBilinear(Pack(top[x0]), Pack(top[x1]), Pack(bottom[x0]), Pack(bottom[x1]), fx, fy);
}

// A repeating texture sampled at texel coordinates of any size.
inline uint32_t SampleRepeating(const Picture& picture, float u, float v, Sampling sampling) {
    float width = float(picture.Width()), height = float(picture.Height());
    u -= std::floor(u / width) * width;
    v -= std::floor(v / height) * height;
    if (sampling == Sampling::Nearest) return SampleNearest<true>(picture, ToFixed(u), ToFixed(v));
    return SampleBilinear<true>(picture, ToFixed(u - 0.5f), ToFixed(v - 0.5f));
}

// ---- Coverage ------------------------------------------------------------------------------

constexpr int kMaxPolygonPoints = 16;

// ceil(v) limited to [lo, hi]; NaN gives lo.
inline int CeilClamped(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (!(v < float(hi))) return hi;
    return int(std::ceil(v));
}

// The pixels of a convex polygon (in pixels, rows down), row by row: a pixel is covered when
// its centre lies inside, with the top and left boundaries counted in and the bottom and right
// ones out. Each edge is kept with its upper end first, so two polygons sharing an edge compute
// the same crossing on every row and every pixel along it is drawn exactly once.
class ConvexSpans {
public:
    ConvexSpans(const Vec2* points, int count, int width, int height) : width_(width) {
        float yMin = points[0].y, yMax = points[0].y;
        for (int i = 0; i < count; ++i) {
            Vec2 a = points[i], b = points[(i + 1) % count];
            yMin = std::min(yMin, a.y);
            yMax = std::max(yMax, a.y);
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            edges_[edgeCount_++] = {a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)};
        }
        firstRow_ = CeilClamped(yMin - 0.5f, 0, height);
        endRow_ = CeilClamped(yMax - 0.5f, 0, height);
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

inline unsigned Outcode(const Vec4& p) {
    unsigned code = 0;
    for (int plane = 0; plane < kClipPlanes; ++plane)
        if (PlaneDistance(p, plane) < 0) code |= 1u << plane;
    return code;
}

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
// interpolated between the corners, or that times a texture.
enum class Shading { Flat, Gouraud, Textured };

// Fills one projected triangle: values are interpolated across it as planes in screen space;
// with a texture the attributes were divided by w and are multiplied back per pixel.
template <Shading kShading>
void FillTriangle(Framebuffer& target, const ScreenVertex& v0, const ScreenVertex& v1,
                  const ScreenVertex& v2, float area2, const MeshOptions& options) {
    const Vec2 corners[3] = {{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
    ConvexSpans spans(corners, 3, target.Width(), target.Height());
    if (spans.FirstRow() >= spans.EndRow()) return;

    float dx1 = v1.x - v0.x, dy1 = v1.y - v0.y, dx2 = v2.x - v0.x, dy2 = v2.y - v0.y;
    float inverseArea = 1.0f / area2;
    float ddx[kValues], ddy[kValues];
    for (int k = 0; k < kValues; ++k) {
        float f1 = v1.values[k] - v0.values[k], f2 = v2.values[k] - v0.values[k];
        ddx[k] = (f1 * dy2 - f2 * dy1) * inverseArea;
        ddy[k] = (f2 * dx1 - f1 * dx2) * inverseArea;
    }

    const bool depthTest = options.depthTest, depthWrite = options.depthWrite;
    const Sampling sampling = options.sampling;
    const Picture* texture = options.texture;
    constexpr bool kTextured = kShading == Shading::Textured;
    const float texWidth = kTextured ? float(texture->Width()) : 0.0f;
    const float texHeight = kTextured ? float(texture->Height()) : 0.0f;
    const uint32_t flat = Pack(ToByte(v0.values[kRed]), ToByte(v0.values[kGreen]), ToByte(v0.values[kBlue]),
                               ToByte(v0.values[kAlpha]));
    const float dz = ddx[kDepth], dInvW = ddx[kInvW], dr = ddx[kRed], dg = ddx[kGreen], db = ddx[kBlue],
                da = ddx[kAlpha], du = ddx[kU], dv = ddx[kV];
    for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
        int x0 = 0, x1 = 0;
        if (!spans.Columns(row, x0, x1)) continue;
        float px = float(x0) + 0.5f - v0.x, py = float(row) + 0.5f - v0.y;
        auto at = [&](int k) { return v0.values[k] + ddx[k] * px + ddy[k] * py; };
        float z = at(kDepth), invW = at(kInvW), r = at(kRed), g = at(kGreen), b = at(kBlue), a = at(kAlpha),
              u = at(kU), v = at(kV);
        float* depth = target.DepthRow(row);
        Rgba8* color = target.ColorRow(row);
        for (int x = x0; x < x1;
             ++x, z += dz, invW += dInvW, r += dr, g += dg, b += db, a += da, u += du, v += dv) {
            if (depthTest && !(z < depth[x])) continue;
            uint32_t shade = flat;
            if constexpr (kTextured) {
                float w = 1.0f / invW;
                uint32_t texel = SampleRepeating(*texture, u * w * texWidth, (1.0f - v * w) * texHeight, sampling);
                shade = Modulate(texel, Unpack(Pack(ToByte(r * w), ToByte(g * w), ToByte(b * w), ToByte(a * w))));
            } else if constexpr (kShading == Shading::Gouraud) {
                shade = Pack(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
            }
            uint32_t alpha = shade >> 24;
            if (alpha == 0) continue;
            if (depthWrite) depth[x] = z;
            Blend(color[x], shade, alpha);
        }
    }
}

// ---- 2D quads ------------------------------------------------------------------------------

// x' = a x + b y + c and y' = d x + e y + f.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// The part of a 4x4 transform that acts on points (x, y, 0), without the perspective divide.
Affine2D PlaneTransform(const Mat4& m) {
    return {m.At(0, 0), m.At(0, 1), m.At(0, 3), m.At(1, 0), m.At(1, 1), m.At(1, 3)};
}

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
    return {then.a * first.a + then.b * first.d, then.a * first.b + then.b * first.e,
            then.a * first.c + then.b * first.f + then.c,
            then.d * first.a + then.e * first.d, then.d * first.b + then.e * first.e,
            then.d * first.c + then.e * first.f + then.f};
}

// One row of a picture carried onto the target, clamped at its edges: `texel` is where the
// first pixel's centre lands in the picture and `step` how far each next pixel moves it.
template <Sampling kSampling, bool kTinted>
void BlendPictureSpan(Rgba8* pixels, int x0, int x1, Vec2 texel, Vec2 step, const Picture& picture, Rgba8 tint) {
    if constexpr (kSampling == Sampling::Bilinear) texel -= Vec2{0.5f, 0.5f};
    Fixed u = ToFixed(texel.x), v = ToFixed(texel.y), du = ToFixed(step.x), dv = ToFixed(step.y);
    for (int x = x0; x < x1; ++x, u += du, v += dv) {
        uint32_t p = kSampling == Sampling::Nearest ? SampleNearest<false>(picture, u, v)
                                                    : SampleBilinear<false>(picture, u, v);
        if constexpr (kTinted) p = Modulate(p, tint);
        if (uint32_t alpha = p >> 24) Blend(pixels[x], p, alpha);
    }
}

using PictureSpanFunction = void (*)(Rgba8*, int, int, Vec2, Vec2, const Picture&, Rgba8);

PictureSpanFunction ChoosePictureSpan(Sampling sampling, bool tinted) {
    if (sampling == Sampling::Nearest)
        return tinted ? BlendPictureSpan<Sampling::Nearest, true> : BlendPictureSpan<Sampling::Nearest, false>;
    return tinted ? BlendPictureSpan<Sampling::Bilinear, true> : BlendPictureSpan<Sampling::Bilinear, false>;
}

}  // namespace

// ---- Colours and pictures ------------------------------------------------------------------

Rgba8 ToRgba8(Color c) {
    return {uint8_t(ToByte(c.r * 255.0f)), uint8_t(ToByte(c.g * 255.0f)),
            uint8_t(ToByte(c.b * 255.0f)), uint8_t(ToByte(c.a * 255.0f))};
}

Color ToColor(Rgba8 c) {
    constexpr float kScale = 1.0f / 255.0f;
    return {c.r * kScale, c.g * kScale, c.b * kScale, c.a * kScale};
}

Picture::Picture(int width, int height, Rgba8 fill) {
    Resize(width, height);
    Fill(fill);
}

Picture Picture::FromPixels(int width, int height, const uint8_t* rgba) {
    Picture picture;
    picture.Resize(width, height);
    if (!picture.Empty()) std::memcpy(picture.pixels_.data(), rgba, picture.pixels_.size() * sizeof(Rgba8));
    return picture;
}

bool Picture::LoadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        Resize(0, 0);
        return false;
    }
    *this = FromPixels(width, height, data);
    stbi_image_free(data);
    return true;
}

bool Picture::SavePng(const std::string& path) const {
    if (Empty()) return false;
    return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}

void Picture::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(size_t(width_) * size_t(height_));
}

void Picture::Fill(Rgba8 color) { std::fill(pixels_.begin(), pixels_.end(), color); }

void Framebuffer::Resize(int width, int height) {
    color_.Resize(width, height);
    color_.Fill({});
    depth_.resize(size_t(Width()) * size_t(Height()));
    ClearDepth();
}

void Framebuffer::Clear(Color color) {
    color_.Fill(ToRgba8(color));
    ClearDepth();
}

void Framebuffer::ClearDepth() { std::fill(depth_.begin(), depth_.end(), kFarDepth); }

// ---- 3D ------------------------------------------------------------------------------------

Rasterizer::ScreenVertex Rasterizer::Project(const ClipVertex& v, bool perspective) const {
    float invW = 1.0f / v.position.w;
    ScreenVertex s;
    s.x = (v.position.x * invW * 0.5f + 0.5f) * float(target_->Width());
    s.y = (0.5f - v.position.y * invW * 0.5f) * float(target_->Height());
    s.values[kDepth] = v.position.z * invW * 0.5f + 0.5f;
    s.values[kInvW] = invW;
    for (int k = 0; k < kAttributes; ++k)
        s.values[kRed + k] = perspective ? v.attributes[k] * invW : v.attributes[k];
    return s;
}

void Rasterizer::DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                          const MeshOptions& options) {
    size_t count = mesh.positions.size();
    if (count == 0 || target_->Width() == 0 || target_->Height() == 0) return;
    bool lit = options.lit && mesh.normals.size() == count;
    bool colored = mesh.colors.size() == count;
    bool hasUv = mesh.uvs.size() == count;
    bool textured = options.texture && !options.texture->Empty();

    Mat4 mvp = viewProj * model;
    Mat4 toModel = model.Inverse();  // its transpose carries normals to world space
    Vec3 toLight = (-light_.direction).Normalized();
    float intensity = light_.intensity;

    clipVertices_.resize(count);
    screenVertices_.resize(count);
    outcodes_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Vec3 p = mesh.positions[i];
        ClipVertex& v = clipVertices_[i];
        v.position = mvp * Vec4{p.x, p.y, p.z, 1.0f};
        Color c = tint;
        if (colored) c = {c.r * mesh.colors[i].r, c.g * mesh.colors[i].g, c.b * mesh.colors[i].b, c.a * mesh.colors[i].a};
        if (lit) {
            Vec3 n = mesh.normals[i];
            Vec3 world{toModel.At(0, 0) * n.x + toModel.At(1, 0) * n.y + toModel.At(2, 0) * n.z,
                       toModel.At(0, 1) * n.x + toModel.At(1, 1) * n.y + toModel.At(2, 1) * n.z,
                       toModel.At(0, 2) * n.x + toModel.At(1, 2) * n.y + toModel.At(2, 2) * n.z};
            float diffuse = std::max(0.0f, Dot(world.Normalized(), toLight)) * intensity;
            c.r *= light_.ambient.r + light_.color.r * diffuse;
            c.g *= light_.ambient.g + light_.color.g * diffuse;
            c.b *= light_.ambient.b + light_.color.b * diffuse;
        }
        Vec2 uv = hasUv ? mesh.uvs[i] : Vec2{};
        const float attributes[kAttributes] = {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f,
                                               c.a * 255.0f, uv.x, uv.y};
        std::copy(attributes, attributes + kAttributes, v.attributes);
        outcodes_[i] = uint8_t(Outcode(v.position));
        if (outcodes_[i] == 0) screenVertices_[i] = Project(v, textured);
    }

    MeshOptions drawOptions = options;
    if (!textured) drawOptions.texture = nullptr;
    const std::vector<uint32_t>& idx = mesh.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        unsigned c0 = outcodes_[i0], c1 = outcodes_[i1], c2 = outcodes_[i2];
        if (c0 & c1 & c2) continue;  // wholly outside one plane
        if ((c0 | c1 | c2) == 0)
            DrawScreenTriangle(screenVertices_[i0], screenVertices_[i1], screenVertices_[i2], drawOptions);
        else
            DrawClippedTriangle(clipVertices_[i0], clipVertices_[i1], clipVertices_[i2], c0 | c1 | c2, drawOptions);
    }
}

void Rasterizer::DrawClippedTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                                     unsigned outcodes, const MeshOptions& options) {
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
    for (int i = 1; i + 1 < count; ++i) DrawScreenTriangle(projected[0], projected[i], projected[i + 1], options);
}

void Rasterizer::DrawScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                    const MeshOptions& options) {
    float area2 = SignedArea2(a, b, c);
    if (area2 == 0 || (options.cullBackFaces && area2 < 0)) return;
    auto sameColour = [&](const ScreenVertex& v) {
        return std::equal(v.values + kRed, v.values + kAlpha + 1, a.values + kRed);
    };
    if (options.texture)
        FillTriangle<Shading::Textured>(*target_, a, b, c, area2, options);
    else if (sameColour(b) && sameColour(c))
        FillTriangle<Shading::Flat>(*target_, a, b, c, area2, options);
    else
        FillTriangle<Shading::Gouraud>(*target_, a, b, c, area2, options);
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
    Affine2D toTarget = PlaneTransform(transform);
    float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    const Vec2 corners[4] = {toTarget.Apply({left, top}), toTarget.Apply({right, top}),
                             toTarget.Apply({right, bottom}), toTarget.Apply({left, bottom})};
    ConvexSpans spans(corners, 4, target_->Width(), target_->Height());
    if (spans.FirstRow() >= spans.EndRow()) return;

    if (!picture) {
        for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
            int x0 = 0, x1 = 0;
            if (!spans.Columns(row, x0, x1)) continue;
            Rgba8* pixels = target_->ColorRow(row);
            uint32_t packed = Pack(color);
            for (int x = x0; x < x1; ++x) Blend(pixels[x], packed, color.a);
        }
        return;
    }

    // Each pixel centre is carried back into the rectangle and on into texel coordinates.
    Affine2D fromTarget;
    if (!Inverse(toTarget, fromTarget)) return;
    float texWidth = float(picture->Width()), texHeight = float(picture->Height());
    float scaleU = uv.width * texWidth / rect.width, scaleV = uv.height * texHeight / rect.height;
    Affine2D rectToTexel{scaleU, 0, uv.x * texWidth - rect.x * scaleU,
                         0, scaleV, (1.0f - uv.y - uv.height) * texHeight - rect.y * scaleV};
    Affine2D toTexel = Compose(rectToTexel, fromTarget);
    const Vec2 step{toTexel.a, toTexel.d};
    // Texel for pixel, with pixel centres on texel centres: both samplings give the same.
    bool oneToOne = toTexel.a == 1 && toTexel.b == 0 && toTexel.d == 0 && toTexel.e == 1 &&
                    toTexel.c == std::floor(toTexel.c) && toTexel.f == std::floor(toTexel.f);
    if (oneToOne) sampling = Sampling::Nearest;
    PictureSpanFunction span = ChoosePictureSpan(sampling, !(color == Rgba8{255, 255, 255, 255}));
    for (int row = spans.FirstRow(); row < spans.EndRow(); ++row) {
        int x0 = 0, x1 = 0;
        if (!spans.Columns(row, x0, x1)) continue;
        Vec2 texel = toTexel.Apply({float(x0) + 0.5f, float(row) + 0.5f});
        span(target_->ColorRow(row), x0, x1, texel, step, *picture, color);
    }
}

}  // namespace rt
