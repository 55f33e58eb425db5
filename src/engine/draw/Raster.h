#pragma once
// Software drawing: a rasterizer for lit 3D meshes and for the 2D quads of the GUI, into the
// framebuffers of engine/draw/Pixels.h.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/draw/Meshes.h"
#include "engine/draw/FrameList.h"
#include "engine/draw/Pixels.h"

namespace rt {

// Rows of texels the Rasterizer sampled for pictures, remembered so that a picture drawn again
// exactly as before (a screen that stands still) is copied instead of sampled anew. It holds a
// fixed number of texels and starts over when full, so it allocates only when it grows.
class TexelCache {
public:
    // What a row of samples depends on; `walk` is the fixed-point start and step.
    struct Key {
        uint64_t picture = 0;
        int64_t walk[4] = {};
        uint32_t tint = 0;
        int32_t length = 0;
        uint32_t mode = 0;
        bool operator==(const Key&) const = default;
    };
    struct Row {
        const uint32_t* texels;
        bool opaque;  // every texel has alpha 255
    };

    // Keeps room for about `frames` frames of `pixels` pixels each, called before each draw. A
    // cache that had to start over in two draws running gets room for one frame more each time
    // (up to kMaxExtraFrames): a screen that stands still but samples more than the room would
    // otherwise sample every row anew every frame.
    void Reserve(size_t pixels, int frames = 3);
    static constexpr int kMaxExtraFrames = 5;
    // The row stored for `key`, if there is one.
    bool Find(const Key& key, Row& row) const;
    // Starts reading the place where Find(key) looks first.
    void Prefetch(const Key& key) const;
    // Room for the texels of `key`, filled by the caller before Commit(opaque); nullptr when
    // the row is larger than the cache.
    uint32_t* Insert(const Key& key);
    void Commit(bool opaque);

private:
    struct Entry {
        Key key;
        size_t offset = 0;
        bool used = false, opaque = false;
    };
    size_t Slot(const Key& key) const;
    void Restart();

    std::vector<uint32_t> texels_;
    std::vector<Entry> entries_;
    size_t texelsUsed_ = 0, entriesUsed_ = 0;
    Entry* pending_ = nullptr;
    int extraFrames_ = 0;
    bool full_ = false, fullBefore_ = false;  // started over for room since the last Reserve, and before that
};

class TriangleSink;

// Whether points lie farther than a distance along the view: 1 / invW > distance for a point
// whose 1 / w is invW, exactly as the division decides, without it. 1 / x falls as a positive x
// grows, and so does its rounding, so for a positive invW the answer is whether it is at most
// the largest such invW, found once for the distance.
class FartherThan {
public:
    explicit FartherThan(float distance = 0);
    float Distance() const { return distance_; }
    bool operator()(float invW) const { return invW > 0 ? invW <= limit_ : 1.0f / invW > distance_; }

private:
    float distance_, limit_;
};

// Draws into a framebuffer. All drawing is clipped to the framebuffer; pixels with alpha below
// 1 are blended over what is there. The scratch buffers grow to the largest mesh drawn and are
// reused, so steady drawing allocates nothing.
class Rasterizer {
public:
    static constexpr Rect kFullUv = rt::kFullUv;

    explicit Rasterizer(Framebuffer& target) : target_(&target) {}
    void SetTarget(Framebuffer& target) { target_ = &target; }
    Framebuffer& Target() const { return *target_; }

    // While a sink is given, DrawMesh does only the vertex work and hands the projected
    // triangles to it instead of filling them (the software device's DrawList, which fills them
    // later with the rows split over threads). The 2D calls always draw.
    void ProjectInto(TriangleSink* sink) { sink_ = sink; }
    // Makes room in the scratch for meshes of up to `vertices` vertices, so drawing them
    // allocates nothing.
    void ReserveVertices(size_t vertices);
    // Clears the target (colour, and depth to the far plane).
    void Clear(Color color);
    // The same for the rows held only (see HoldRows); the target's note that its depth is
    // cleared is the caller's (Framebuffer::NoteDepthCleared, before the rows are held).
    void ClearRows(Color color);

    // Between HoldRows and ReleaseRows only rows [begin, end) of the target are drawn, and the
    // drawing calls touch nothing of the target but those rows, so rasterizers holding
    // different rows of one target may draw at the same time. The rows drawn come out the same
    // as when the whole target is drawn.
    void HoldRows(int begin, int end);
    void ReleaseRows();

    // Pictures' rows are looked up in and kept in `cache` (none: always sampled). The pixels
    // drawn are the same either way.
    void SetTexelCache(TexelCache* cache) { cache_ = cache; }

    void SetLight(const DirectionalLight& light) { light_ = light; }
    const DirectionalLight& Light() const { return light_; }

    // Vertex colours are tint × vertex colour × (hemisphere ambient + diffuse) when lit, then
    // mixed into the fog by the vertex's distance when fogged, shaded per vertex (Gouraud). Triangles are clipped against the near and far planes; textures and colours
    // are interpolated with perspective when a texture is given.
    void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                  const MeshOptions& options = {});

    // GUI space. `transform` maps each corner (x, y, 0) of the rectangle affinely (no
    // perspective divide) before it is drawn, so rotated and scaled quads come out right.
    void FillRect(Rect rect, Color color, const Mat4& transform = Mat4{});
    // Stretches the part `uv` of the picture (origin at its bottom left, like mesh UVs) over
    // `dst`, multiplied by `tint`. The picture is clamped at its edges.
    void DrawPicture(const Picture& picture, Rect dst, Color tint = Color::White(), const Mat4& transform = Mat4{},
                     Rect uv = kFullUv, Sampling sampling = Sampling::Bilinear);

    // The vertex formats of the 3D pipeline, public only so the drawing code in Raster.cpp can
    // name them. A vertex after the model-view-projection transform, with its shading attributes:
    // red, green, blue and alpha in [0, 255], then u and v.
    static constexpr int kAttributes = 6;
    struct ClipVertex {
        Vec4 position;
        float attributes[kAttributes] = {};
    };
    // The same vertex in pixels (rows down) with the values interpolated across a triangle:
    // depth, 1 / w, then the attributes (divided by w when they are interpolated with
    // perspective).
    static constexpr int kValues = 2 + kAttributes;
    struct ScreenVertex {
        float x = 0, y = 0;
        float values[kValues] = {};
    };

    // What the drawing calls write (public for the same reason): the target's rows while they
    // are held, or the whole target for one call.
    struct Surface {
        Rgba8* color = nullptr;
        float* depth = nullptr;
        int width = 0, height = 0;
        int rowBegin = 0, rowEnd = 0;
        bool depthCleared = true;           // this rasterizer has written no depth since it took the rows
        bool partial = false;               // rows of the target are left out
        float bandTop = 0, bandBottom = 0;  // when partial: the rows' limits as clip-space y / w
        Rgba8* ColorRow(int row) const { return color + size_t(row) * size_t(width); }
        float* DepthRow(int row) const { return depth + size_t(row) * size_t(width); }
    };

    // One triangle of a mesh as DrawMesh projects it (`area2` twice its signed area, not 0),
    // drawn with the mesh's options (a DrawList fills the triangles it kept this way).
    void DrawProjectedTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float area2,
                               const MeshOptions& options);

private:
    // Takes the whole target for one call unless rows are held; Release gives it back.
    bool Acquire();
    void Release(bool acquired);
    void Bind(int begin, int end);
    void Unbind();

    ScreenVertex Project(const ClipVertex& v, bool perspective) const;
    void ProjectPosition(const Vec4& position, ScreenVertex& s) const;
    void DrawClippedTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, unsigned outcodes,
                             const MeshOptions& options);
    // `area2` is twice the signed area (SignedArea2), the triangle already known to be drawn.
    void DrawScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float area2,
                            const MeshOptions& options);
    void DrawQuad2D(Rect rect, const Mat4& transform, Rgba8 color, const Picture* picture, Rect uv, Sampling sampling);

    Framebuffer* target_;
    TriangleSink* sink_ = nullptr;
    Surface surface_;
    bool held_ = false;
    TexelCache* cache_ = nullptr;
    DirectionalLight light_;
    FartherThan fogStart_;  // the last fog start a triangle was tested against
    std::vector<ClipVertex> clipVertices_;
    std::vector<ScreenVertex> screenVertices_;  // valid where the clip outcode is 0
    std::vector<uint16_t> outcodes_;
    std::vector<uint8_t> shaded_;  // whether a vertex's attributes are worked out yet
};

// Takes the triangles DrawMesh projects while it is given to Rasterizer::ProjectInto: a mesh's
// options, then its triangles in order.
class TriangleSink {
public:
    virtual void BeginMesh(const MeshOptions& options) = 0;
    virtual void AddTriangle(const Rasterizer::ScreenVertex& a, const Rasterizer::ScreenVertex& b,
                             const Rasterizer::ScreenVertex& c, float area2) = 0;

protected:
    ~TriangleSink() = default;
};

}  // namespace rt
