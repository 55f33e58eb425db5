#pragma once
// The GPU renderer: a frame device for the Renderer that draws with OpenGL ES 3.0 (the subset
// WebGL 2 and desktop GL 3.3 core also have) into an offscreen framebuffer.
//
// Meshes and pictures (the glyph atlases among them) are uploaded the first time they are drawn
// and kept; a picture is uploaded again only when its contents change. A frame is recorded
// first and submitted at EndFrame: its meshes become instanced draws, one per shape and state
// (opaque ones gathered from the whole run of meshes, the others kept in their order), and its
// sprites, UI quads, GUI quads and glyphs become batches of triangles that sample up to eight
// pictures each. The per-frame data goes up in one upload per buffer. Nothing is allocated in
// a steady frame: the lists keep their storage.
//
// The context must be current on the calling thread for every call, the destructor included.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/draw/Painter.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/Shaders.h"

namespace rt {

class GpuRenderer final : public FrameDevice, private Painter {
public:
    GpuRenderer();
    ~GpuRenderer() override;
    GpuRenderer(const GpuRenderer&) = delete;
    GpuRenderer& operator=(const GpuRenderer&) = delete;

    // Loads the GL functions of the current context through `lookup` and builds the programs;
    // `es` tells an ES (or WebGL) context from a desktop core one. False with the reason.
    bool Init(gl::Api::Lookup lookup, bool es, std::string& error);
    // The GL vendor's renderer and version strings, for the log.
    std::string Describe() const;

    Painter& BeginFrame(int width, int height) override;
    void EndFrame() override;
    bool ReadFrame(Framebuffer& into) override;
    void ReleaseResources() override;

    // Copies the last frame onto the context's own framebuffer (the window), stretched to
    // width x height pixels, nearest pixel as the software frames are scaled.
    void Present(int width, int height);
    // Waits until the GPU has drawn everything submitted (for measurements).
    void Finish();

    // What the last submitted frame cost.
    struct FrameStats {
        int drawCalls = 0;
        int stateChanges = 0;  // program, vertex array, texture, sampler, switch and uniform changes
        int instances = 0;     // meshes drawn
        int culled = 0;        // meshes wholly outside the view, not sent
        int batchVertices = 0;
        int uploads = 0;       // meshes and pictures sent to the GPU during the frame
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        size_t vertexCount = 0;
        bool opaque = true;  // every vertex colour has alpha 1
        bool hasNormals = false;
    };
    struct Texture {
        GLuint id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        bool opaque = false;  // every texel has alpha 255
    };
    // One mesh draw as the shaders take it: the model-view-projection matrix, the matrix
    // carrying normals to world space (three columns) and the tint.
    struct Instance {
        float mvp[16];
        float normal[9];
        float tint[4];
    };
    struct MeshKey {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        bool lit = false, cull = false, depthTest = true, depthWrite = true, blended = false;
        bool operator==(const MeshKey&) const = default;
    };
    struct PendingMesh {
        MeshKey key;
        Instance instance;
    };
    struct BatchVertex {
        float position[4];
        float uv[2];
        uint8_t color[4];
        uint8_t sampler[2];  // texture unit, gl::BatchMode
        uint8_t pad[2];
    };
    enum class CommandKind : uint8_t { Clear, Meshes, Batch };
    struct Command {
        CommandKind kind = CommandKind::Clear;
        Color color;      // Clear
        MeshKey mesh;     // Meshes
        bool depthTest = false;  // Batch
        int units = 0;
        GLuint textures[gl::kBatchUnits] = {};
        GLuint samplers[gl::kBatchUnits] = {};
        uint32_t first = 0, count = 0;  // instances or indices
    };

    // Painter
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Clear(Color color) override;
    void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                  const MeshOptions& options) override;
    void FillRect(Rect rect, Color color, const Mat4& transform) override;
    void DrawPicture(const Picture& picture, Rect dst, Color tint, const Mat4& transform, Rect uv,
                     Sampling sampling) override;

    const GpuMesh& MeshFor(const Mesh& mesh);
    const Texture& TextureFor(const Picture& picture);
    void Upload(const Picture& picture, Texture& texture);
    void ResizeTarget(int width, int height);

    void FlushMeshes();
    Command& BatchFor(bool depthTest);
    uint8_t UnitFor(bool depthTest, GLuint texture, GLuint sampler, Command*& batch);
    void AddQuad(Rect rect, const Mat4& transform, Rgba8 color, GLuint texture, Rect uv, gl::BatchMode mode);
    void AddBatchMesh(const Mesh& mesh, const Mat4& mvp, Color tint, const MeshOptions& options);

    void UploadStream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);
    void SubmitMeshes(const Command& c);
    void SubmitBatch(const Command& c);

    gl::Api gl_;
    gl::GlState state_{gl_};
    bool ready_ = false;
    gl::MeshProgram meshProgram_;
    gl::BatchProgram batchProgram_;
    GLuint clampSampler_ = 0, repeatSampler_ = 0;
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    int width_ = 0, height_ = 0;

    GLuint instanceBuffer_ = 0, batchVertexBuffer_ = 0, batchIndexBuffer_ = 0, batchVao_ = 0;
    size_t instanceCapacity_ = 0, vertexCapacity_ = 0, indexCapacity_ = 0;
    int meshUniforms_[3] = {-1, -1, -1};  // lit, textured, blended as last set

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Picture*, Texture> textures_;
    const Picture* lastPicture_ = nullptr;  // the last picture looked up, and its texture
    Texture* lastTexture_ = nullptr;

    // The frame being recorded.
    std::vector<PendingMesh> pending_;
    std::vector<uint32_t> order_;
    std::vector<Instance> instances_;
    std::vector<BatchVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    std::vector<Rgba8> readRows_;
    FrameStats stats_, recording_;
};

}  // namespace rt
