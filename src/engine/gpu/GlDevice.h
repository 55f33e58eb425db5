#pragma once
// The GL ES device: draws frame lists with OpenGL ES 3.0 (the subset WebGL 2 and desktop GL
// 3.3 core also have) into an offscreen framebuffer.
//
// With more than one sample asked for (SetSamples), frames are drawn into a multisampled target
// and resolved by a blit into the single-sampled one that ReadFrame and Present read. A context
// that cannot make the multisampled target (too few samples, out of memory, incomplete) draws
// without it from then on, and TakeWarning says so once.
//
// Meshes and pictures (the glyph atlases among them) are made into buffers and textures, named
// by their ids, the first time a frame names them, and kept; a picture is sent again only when
// its version changes. A frame's instances and batch vertices and indices go up in one upload
// per buffer, then its draws are issued in order. Nothing is allocated in a steady frame.
//
// The context must be current on the calling thread for every call, the destructor included.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/draw/Device.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/Shaders.h"

namespace rt {

class GlDevice final : public Device {
public:
    GlDevice();
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Loads the GL functions of the current context through `lookup` and builds the programs;
    // `es` tells an ES (or WebGL) context from a desktop core one. False with the reason.
    bool Init(gl::Api::Lookup lookup, bool es, std::string& error);
    // The GL vendor's renderer and version strings, for the log.
    std::string Describe() const;

    void Submit(const FrameList& frame) override;
    const Framebuffer* ReadFrame() override;
    // Copies the last frame onto the context's own framebuffer (the window).
    bool Present(int width, int height) override;
    void ReleaseResources() override;
    void SetSamples(int samples) override { askedSamples_ = samples; }
    std::string TakeWarning() override { return std::move(warning_); }

    // Plays a context that has at most this many samples per pixel (its own limit still holds),
    // until told otherwise: for comparing frames with the software device's, and for testing a
    // context without multisampling. 0: no limit.
    void LimitSamples(int samples) { sampleLimit_ = samples > 0 ? samples : kNoLimit; }
    // Samples per pixel of the last frame drawn (1: not multisampled).
    int samples() const { return targetSamples_; }

    // Waits until the GPU has drawn everything submitted (for measurements).
    void Finish();

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        size_t vertexCount = 0, sourceIndexCount = 0;
    };
    struct Texture {
        GLuint id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
    };

    void MakeResources(const FrameList& frame);
    void UploadMesh(const Mesh& mesh, GpuMesh& g);
    void UploadPicture(const Picture& picture, Texture& texture);
    void SetLight(const DirectionalLight& light);
    void ResizeTarget(int width, int height, int samples);
    bool MakeMultisampled(int width, int height, int samples);
    void NoMultisampling(const std::string& why);
    void UploadStream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);
    void SubmitMeshes(const FrameList::Draw& d);
    // Points the mesh's instance attributes at the draw's instances.
    void PointInstances(const FrameList::Draw& d);
    // The sun's depth from every opaque lit mesh of the frame, into the shadow map.
    bool MakeShadowMap();
    void DrawSunShadow(const FrameList& frame);
    void SubmitBatch(const FrameList::Draw& d);
    GLuint SamplerFor(FrameList::Wrap wrap) const {
        return wrap == FrameList::Wrap::Clamp ? clampSampler_ : repeatSampler_;
    }

    gl::Api gl_;
    gl::GlState state_{gl_};
    bool ready_ = false;
    gl::MeshProgram meshProgram_;
    gl::BatchProgram batchProgram_;
    gl::ShadowProgram shadowProgram_;
    // The sun's shadow map: a depth texture compared on sampling, made full size the first time
    // a frame asks for it (until then 1 x 1, so the mesh program's shadow sampler always has a
    // depth texture to name).
    static constexpr int kShadowMapSize = DirectionalLight::kSunMapSize;
    GLuint shadowFramebuffer_ = 0, shadowTexture_ = 0;
    int shadowMapSize_ = 0;  // 0 until made; -1 when it cannot be
    bool shadowed_ = false;  // the mesh program's uShadowed as last set
    GLuint clampSampler_ = 0, repeatSampler_ = 0;
    // The single-sampled target (depth only while it is drawn into) and the multisampled one.
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint msFramebuffer_ = 0, msColorBuffer_ = 0, msDepthBuffer_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = 0;
    static constexpr int kNoLimit = 1 << 16;
    int askedSamples_ = 1, sampleLimit_ = kNoLimit;
    int maxSamples_ = 1;  // the context's, 1 once it failed to make a multisampled target
    bool warned_ = false;
    std::string warning_;

    GLuint instanceBuffer_ = 0, batchVertexBuffer_ = 0, batchIndexBuffer_ = 0, batchVao_ = 0;
    size_t instanceCapacity_ = 0, vertexCapacity_ = 0, indexCapacity_ = 0;
    int meshUniforms_[4] = {-1, -1, -1, -1};  // lit, textured, blended, fogged as last set
    DirectionalLight light_;
    bool lightSet_ = false;

    std::unordered_map<uint64_t, GpuMesh> meshes_;    // by mesh id
    std::unordered_map<uint64_t, Texture> textures_;  // by picture id
    // The frame's slots made into GL names.
    std::vector<const GpuMesh*> frameMeshes_;
    std::vector<GLuint> frameTextures_;
    std::vector<Rgba8> readRows_;
    Framebuffer read_;
};

}  // namespace rt
