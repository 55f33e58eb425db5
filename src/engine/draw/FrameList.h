#pragma once
// One frame as a list of what to draw, the same whichever device draws it. The Renderer walks
// the scene, the UI and the GUI and records meshes, filled quads and pictures here; a device
// (engine/draw/Device.h) then makes what the frame names and draws it.
//
// The list holds the frame twice over, both built while it is recorded:
// - the items, in the order they were recorded, for a device that draws one thing at a time
//   (the software device);
// - the same frame as draws, for a device that instances and batches (the GPU): opaque meshes
//   gathered by shape and state into instanced draws (blended ones kept in their order), and
//   sprites, UI quads, GUI quads and glyphs as batches of triangles that sample up to
//   kBatchUnits pictures each.
// Both name meshes and pictures by their slot in the frame's tables, and the tables give each
// one's id (a device's handle for it) and version. Nothing here knows a graphics API.
//
// The list keeps pointers to the meshes and pictures it is given: they must stay as they are
// until the device has drawn the frame.
//
// Drawing space is the rasterizer's: 2D drawing in pixels of the frame, origin at the top left,
// y down; 3D drawing through the model and view-projection matrices. The lists keep their
// storage, so a steady frame allocates nothing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/draw/Meshes.h"
#include "engine/draw/Pixels.h"

namespace rt {

// The scene's light, which every device reads from the frame: one light shining from far away
// (the sun), a hemisphere ambient (surfaces facing up take the sky's colour, facing down the
// ground's, in between a mix by the normal's height) and distance fog.
struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels, world space
    Color color = Color::White();
    float intensity = 1.0f;
    Color skyAmbient{0.35f, 0.35f, 0.4f, 1.0f};
    Color groundAmbient{0.35f, 0.35f, 0.4f, 1.0f};
    // Fogged meshes fade linearly into `fog` from fogStart to fogEnd metres along the view
    // (the clip-space w of a perspective view); no fog when fogEnd <= fogStart.
    Color fog = Color::Black();
    float fogStart = 0, fogEnd = 0;
    // One shadow map from the sun, for a device that draws one (the GPU at the high level):
    // `clipToSun` carries the scene's clip space (its meshes' model-view-projection) into the
    // sun's.
    bool sunShadow = false;
    Mat4 clipToSun;
    static constexpr int kSunMapSize = 2048;  // texels along each side of the shadow map
    bool Fogged() const { return fogEnd > fogStart; }
    // The fog's share at a view distance, 0 to 1.
    float FogAt(float distance) const { return Fogged() ? Clamp01((distance - fogStart) / (fogEnd - fogStart)) : 0.0f; }
    // The ambient colour for a world normal's y of a unit normal (-1 down to 1 up).
    Color AmbientAt(float normalY) const {
        const float up = Clamp01(0.5f + 0.5f * normalY);
        return {Lerp(groundAmbient.r, skyAmbient.r, up), Lerp(groundAmbient.g, skyAmbient.g, up),
                Lerp(groundAmbient.b, skyAmbient.b, up), 1};
    }
    bool operator==(const DirectionalLight&) const = default;
};

struct MeshOptions {
    bool lit = true;  // needs normals; a mesh without them is drawn unlit
    bool cullBackFaces = true;
    bool depthTest = true;
    bool depthWrite = true;
    bool fogged = true;  // fades into the light's fog with distance
    // The fog a rasterizer mixes in per pixel, filled in by it from its light when `fogged`
    // (callers leave it): no fog when end <= start.
    struct Fog {
        Color color;
        float start = 0, end = 0;
    } fog;
    const Picture* texture = nullptr;  // sampled with the mesh's UVs, repeating
    Sampling sampling = Sampling::Bilinear;
    // The mesh's BoundingBox(), when known: a mesh wholly outside the view is then skipped
    // before any of its vertices are transformed. The pixels drawn are the same either way.
    const Box3* bounds = nullptr;
};

// ---- The drawing conventions every device follows -------------------------------------------

// True when every corner of the box, carried by `mvp`, lies outside one same plane of the view
// volume: nothing of the mesh can be seen.
bool OutsideView(const Box3& box, const Mat4& mvp);

// Lit when asked and the mesh has a normal for every position.
inline bool DrawnLit(const Mesh& mesh, bool lit) { return lit && mesh.normals.size() == mesh.positions.size(); }

// How a 2D transform carries GUI space: the part of the 4x4 acting on (x, y, 0), without a
// perspective divide. x' = a x + b y + c and y' = d x + e y + f.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    static Affine2D Of(const Mat4& m) {
        return {m.At(0, 0), m.At(0, 1), m.At(0, 3), m.At(1, 0), m.At(1, 1), m.At(1, 3)};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// The corners of a 2D quad (top left, top right, bottom right, bottom left) carried by
// `transform` (Affine2D).
inline void QuadCorners(Rect rect, const Mat4& transform, Vec2 corners[4]) {
    const Affine2D m = Affine2D::Of(transform);
    const float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) corners[i] = m.Apply({xs[i], ys[i]});
}

// UVs have their origin at the picture's bottom left; its rows run top-down. The row
// coordinate (0 at the top, 1 at the bottom) of a v.
inline float FlipV(float v) { return 1.0f - v; }

// Calls f(a, b, c) for each triangle of the mesh whose three indices name vertices of it;
// triangles with an index past the vertices are dropped.
template <class F> void ForEachTriangle(const Mesh& mesh, F&& f) {
    const std::vector<uint32_t>& idx = mesh.indices;
    const size_t count = mesh.positions.size();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a < count && b < count && c < count) f(a, b, c);
    }
}

// ---- The frame list ---------------------------------------------------------------------------

class FrameList {
public:
    static constexpr uint32_t kNone = ~0u;  // no picture
    // Pictures one batch samples from: with the unit uploads use and the sun's shadow map's,
    // the 16 a fragment shader may always sample (OpenGL ES 3.0, WebGL 2).
    static constexpr int kBatchUnits = 14;

    // The state a mesh is drawn with.
    struct Pipeline {
        bool lit = false, textured = false, blended = false;
        bool cull = false, depthTest = true, depthWrite = true;
        bool fogged = false;
        bool operator==(const Pipeline&) const = default;
    };

    // ---- recording
    // Starts a frame of width x height pixels (at least 1 x 1) lit by `light`.
    void Begin(int width, int height, const DirectionalLight& light = {});
    // Ends the recording; the lists are then ready for a device.
    void End();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The items so far are the 3D scene, to be rasterized at width x height and scaled up to the
    // frame's size (nearest pixel) before the rest is drawn over it at the frame's own pixels.
    // Without it, or at the frame's size, everything is drawn at the frame's size.
    void EndScene(int width, int height);
    int SceneWidth() const { return sceneWidth_; }
    int SceneHeight() const { return sceneHeight_; }
    size_t sceneItems() const { return sceneItems_; }
    // Sets every pixel to `color` and the depth to the far plane.
    void Clear(Color color);
    // Colours are tint × vertex colour × (hemisphere ambient + diffuse) when lit, then fogged.
    void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                  const MeshOptions& options = {});
    // GUI space, the corners carried by `transform` (QuadCorners).
    void FillRect(Rect rect, Color color, const Mat4& transform = Mat4{});
    // Stretches the part `uv` of the picture over `dst`, multiplied by `tint`, clamped at its
    // edges.
    void DrawPicture(const Picture& picture, Rect dst, Color tint = Color::White(), const Mat4& transform = Mat4{},
                     Rect uv = kFullUv, Sampling sampling = Sampling::Bilinear);
    // Makes room for what the list remembers of a picture, so the frame that first draws it
    // allocates nothing.
    void Prepare(const Picture& picture) { pictureFacts_.try_emplace(picture.Id()); }

    // ---- what the frame names: the meshes and pictures in the order first drawn
    struct MeshEntry {
        uint64_t id;
        const Mesh* mesh;
    };
    struct PictureEntry {
        uint64_t id, version;
        const Picture* picture;
    };
    const std::vector<MeshEntry>& meshes() const { return meshes_; }
    const std::vector<PictureEntry>& pictures() const { return pictures_; }
    const DirectionalLight& light() const { return light_; }

    // ---- the items in recorded order
    enum class ItemKind : uint8_t { Clear, Mesh, Quad };
    struct Item {
        ItemKind kind = ItemKind::Clear;
        Pipeline pipeline;  // Mesh
        Sampling sampling = Sampling::Bilinear;
        uint32_t mesh = kNone;     // Mesh: its slot
        uint32_t picture = kNone;  // Mesh (its texture) or Quad (none: filled)
        Color color;               // Clear; the tint of a Mesh or Quad
        Mat4 transform;            // Mesh: the model matrix; Quad: its 2D transform
        Mat4 viewProj;             // Mesh
        Rect rect, uv;             // Quad
        bool operator==(const Item&) const = default;
    };
    const std::vector<Item>& items() const { return items_; }

    // ---- the same frame as draws
    // One mesh draw as the shaders take it: the model-view-projection matrix, the matrix
    // carrying normals to world space (three columns) and the tint.
    struct Instance {
        float mvp[16];
        float normal[9];
        float tint[4];
        bool operator==(const Instance&) const = default;
    };
    enum BatchMode : uint8_t { kUntextured = 0, kBilinear = 1, kNearest = 2 };
    enum class Wrap : uint8_t { Clamp, Repeat };
    // A vertex of the batches, already in clip space.
    struct BatchVertex {
        float position[4];
        float uv[2];  // rows top-down (FlipV done)
        uint8_t color[4];
        uint8_t sampler[2];  // unit, BatchMode
        uint8_t pad[2];
        bool operator==(const BatchVertex&) const = default;
    };
    enum class DrawKind : uint8_t { Clear, Meshes, Batch };
    struct Draw {
        DrawKind kind = DrawKind::Clear;
        Color color;                             // Clear
        uint32_t mesh = kNone, picture = kNone;  // Meshes: the slots
        Pipeline pipeline;                       // Meshes; a Batch is always blended, both-sided, no depth write
        bool depthTest = false;                  // Batch
        int units = 0;                           // Batch: pictures[0, units) with their wraps
        uint32_t pictures[kBatchUnits] = {};
        Wrap wraps[kBatchUnits] = {};
        uint32_t first = 0, count = 0;  // Meshes: instances; Batch: indices
        bool operator==(const Draw&) const = default;
    };
    const std::vector<Draw>& draws() const { return draws_; }
    const std::vector<Instance>& instances() const { return instances_; }
    const std::vector<BatchVertex>& batchVertices() const { return vertices_; }
    const std::vector<uint32_t>& batchIndices() const { return indices_; }

    // What the recording left out or gathered.
    int meshesDrawn() const { return meshesDrawn_; }  // meshes as instances
    int culled() const { return culled_; }            // meshes wholly outside the view

    // Forgets what it knows of meshes and pictures (their opacity), for when they may be gone.
    void ForgetResources();

private:
    // Kept across frames per id: what the draws need to know of a mesh or picture.
    struct MeshFacts {
        size_t vertexCount = 0, indexCount = 0;
        bool opaque = true;  // every vertex colour has alpha 1
        uint64_t frame = 0;
        uint32_t slot = 0;
    };
    struct PictureFacts {
        uint64_t version = 0;
        bool opaque = false;  // every texel has alpha 255
        uint64_t frame = 0;
        uint32_t slot = 0;
    };
    struct Pending {
        uint32_t mesh, picture;
        Pipeline pipeline;
        Instance instance;
    };
    const MeshFacts& SlotFor(const Mesh& mesh);
    const PictureFacts& SlotFor(const Picture& picture);
    void FlushMeshes();
    Draw& BatchFor(bool depthTest);
    uint8_t UnitFor(bool depthTest, uint32_t picture, Wrap wrap, Draw*& batch);
    // `color` is `tint` as the batches carry it.
    void AddQuad(Rect rect, const Mat4& transform, Color tint, Rgba8 color, uint32_t picture, Rect uv,
                 Sampling sampling);
    void AddBatchMesh(const Mesh& mesh, const Mat4& mvp, Color tint, uint32_t picture, Sampling sampling,
                      bool depthTest);

    int width_ = 1, height_ = 1;
    int sceneWidth_ = 1, sceneHeight_ = 1;
    size_t sceneItems_ = 0;
    DirectionalLight light_;
    uint64_t frame_ = 0;
    std::unordered_map<uint64_t, MeshFacts> meshFacts_;
    std::unordered_map<uint64_t, PictureFacts> pictureFacts_;
    uint64_t lastPicture_ = 0;  // the last picture looked up, and its facts
    PictureFacts* lastFacts_ = nullptr;

    std::vector<MeshEntry> meshes_;
    std::vector<PictureEntry> pictures_;
    std::vector<Item> items_;
    std::vector<Pending> pending_;
    std::vector<uint32_t> order_;
    std::vector<Draw> draws_;
    std::vector<Instance> instances_;
    std::vector<BatchVertex> vertices_;
    std::vector<uint32_t> indices_;
    int meshesDrawn_ = 0, culled_ = 0;
};

}  // namespace rt
