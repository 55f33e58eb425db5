/*
 * Draws a frame list with OpenGL into an offscreen target. Init comes first and sets ready_,
 * without which drawing and reading back do nothing. Submit then uploads what is new, sends the
 * light, sizes the target, streams instances and batch geometry, draws the sun's depth map if
 * wanted and plays the draws in list order. ReadFrame and Present both take the single-sampled
 * framebuffer_, into which a multisampled frame is resolved at the end of Submit. Meshes and
 * pictures stay on the GPU between frames, keyed by id, and state_ filters out repeated bindings.
 */
#include "engine/gpu/GlDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace rt {

namespace {

constexpr GLuint kUploadUnit = gl::kBatchUnits;  // the unit uploads bind their textures on

// Vertex of an uploaded mesh: position, normal, colour, uv.
struct MeshVertex {
    // Twelve floats, 48 bytes: the members start at 0, 12, 24 and 40, which UploadMesh takes with
    // offsetof.
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];  // rows top-down (FlipV done), as the batches carry them
};

// GL takes offsets into the bound buffer as pointers.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }  // NOLINT(performance-no-int-to-ptr)

}  // namespace

GlDevice::GlDevice() = default;

// Drops the uploaded meshes and pictures but keeps programs, shared buffers and targets, so the
// device can go on: the next Submit finds empty maps and uploads again. The pointers in
// frameMeshes_ go stale here and are rebuilt by MakeResources before they are used.
void GlDevice::ReleaseResources() {
    if (!ready_) return;
    for (auto& [mesh, g] : meshes_) {
        gl_.DeleteVertexArrays(1, &g.vao);
        gl_.DeleteBuffers(1, &g.vertices);
        gl_.DeleteBuffers(1, &g.indices);
    }
    for (auto& [picture, t] : textures_) gl_.DeleteTextures(1, &t.id);
    meshes_.clear();
    textures_.clear();
    // Names just deleted may come back for new objects.
    state_.Reset();
    std::fill(std::begin(meshUniforms_), std::end(meshUniforms_), -1);
    lightSet_ = false;
}

// The GL context still has to be current, as the deletes are GL calls. What Init made once goes
// here, after ReleaseResources has dealt with what came with the frames.
GlDevice::~GlDevice() {
    if (!ready_) return;
    ReleaseResources();
    GLuint buffers[] = {instanceBuffer_, batchVertexBuffer_, batchIndexBuffer_};
    gl_.DeleteBuffers(3, buffers);
    gl_.DeleteVertexArrays(1, &batchVao_);
    GLuint samplers[] = {clampSampler_, repeatSampler_};
    gl_.DeleteSamplers(2, samplers);
    GLuint renderbuffers[] = {colorBuffer_, depthBuffer_, msColorBuffer_, msDepthBuffer_};
    gl_.DeleteRenderbuffers(4, renderbuffers);
    GLuint framebuffers[] = {framebuffer_, msFramebuffer_, shadowFramebuffer_};
    gl_.DeleteFramebuffers(3, framebuffers);
    gl_.DeleteTextures(1, &shadowTexture_);
    gl_.DeleteProgram(meshProgram_.program);
    gl_.DeleteProgram(batchProgram_.program);
    gl_.DeleteProgram(shadowProgram_.program);
}

// A second call after success does nothing and returns true. On failure `error` holds the reason
// and ready_ stays false, which keeps Submit, ReadFrame and Present from touching GL.
bool GlDevice::Init(gl::Api::Lookup lookup, bool es, std::string& error) {
    if (ready_) return true;
    if (!gl_.Load(lookup, error)) return false;
    if (!gl::BuildMeshProgram(gl_, es, meshProgram_, error) || !gl::BuildBatchProgram(gl_, es, batchProgram_, error) ||
        !gl::BuildShadowProgram(gl_, es, shadowProgram_, error))
        return false;
    // The programs were built on the bare table, past the cache, so both are brought to a known
    // state before the first binding through it.
    state_.Reset();

    GLuint samplers[2];
    gl_.GenSamplers(2, samplers);
    clampSampler_ = samplers[0];
    repeatSampler_ = samplers[1];
    for (GLuint s : samplers) {
        gl_.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLint wrap = s == clampSampler_ ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    }

    GLuint buffers[3];
    gl_.GenBuffers(3, buffers);
    instanceBuffer_ = buffers[0];
    batchVertexBuffer_ = buffers[1];
    batchIndexBuffer_ = buffers[2];
    gl_.GenVertexArrays(1, &batchVao_);
    // From here the element buffer and the attribute pointers are recorded in this vertex array. A
    // pointer call also records the buffer bound to GL_ARRAY_BUFFER at that moment, so the buffers
    // are bound first.
    state_.BindVertexArray(batchVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, batchVertexBuffer_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_);
    const GLsizei stride = sizeof(FrameList::BatchVertex);
    gl_.EnableVertexAttribArray(gl::kBatchPosition);
    gl_.VertexAttribPointer(gl::kBatchPosition, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(offsetof(FrameList::BatchVertex, position)));
    gl_.EnableVertexAttribArray(gl::kBatchUv);
    gl_.VertexAttribPointer(gl::kBatchUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(FrameList::BatchVertex, uv)));
    gl_.EnableVertexAttribArray(gl::kBatchColor);
    // Normalized: a byte of 255 reaches the shader as 1.0 and 51 as 0.2. The sampler bytes below
    // stay integers.
    gl_.VertexAttribPointer(gl::kBatchColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            Offset(offsetof(FrameList::BatchVertex, color)));
    gl_.EnableVertexAttribArray(gl::kBatchSampler);
    gl_.VertexAttribIPointer(gl::kBatchSampler, 2, GL_UNSIGNED_BYTE, stride,
                             Offset(offsetof(FrameList::BatchVertex, sampler)));

    GLuint framebuffers[2];
    gl_.GenFramebuffers(2, framebuffers);
    framebuffer_ = framebuffers[0];
    msFramebuffer_ = framebuffers[1];
    GLuint renderbuffers[4];
    gl_.GenRenderbuffers(4, renderbuffers);
    colorBuffer_ = renderbuffers[0];
    depthBuffer_ = renderbuffers[1];
    msColorBuffer_ = renderbuffers[2];
    msDepthBuffer_ = renderbuffers[3];
    GLint maxSamples = 1;
    gl_.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples_ = std::max(1, int(maxSamples));

    // The shadow map, 1 x 1 until a frame asks for the sun's shadow: compared with the depth
    // looked up (nearer or equal: lit) and filtered, so each tap mixes four comparisons.
    gl_.GenTextures(1, &shadowTexture_);
    gl_.GenFramebuffers(1, &shadowFramebuffer_);
    state_.SelectTexture(gl::kShadowUnit, shadowTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    // Fixed for the renderer's life: the depth test of the software renderer (nearer wins),
    // source-over blending of colours that are not premultiplied, clockwise front faces.
    gl_.DepthFunc(GL_LESS);
    // Colour is weighted by the source alpha, alpha itself is not: 0.5 over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75, the joint coverage, where weighting it too would give 0.5.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.FrontFace(GL_CW);
    gl_.CullFace(GL_BACK);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    ready_ = true;
    return true;
}

std::string GlDevice::Describe() const {
    if (!gl_.GetString) return "no GL";
    auto text = [&](GLenum name) {
        const GLubyte* s = gl_.GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

// ---------------------------------------------------------------- resources

void GlDevice::MakeResources(const FrameList& frame) {
    frameMeshes_.clear();
    for (const FrameList::MeshEntry& m : frame.meshes()) {
        // A new id gets an empty entry here, and its zero vao forces the upload. Pointers to the
        // entries are kept for the frame's draws, so meshes_ must be a container that does not
        // move its elements when others are added.
        GpuMesh& g = meshes_[m.id];
        // The index count compared is that of the source mesh: indexCount leaves out triangles
        // dropped on upload, and comparing that would send such a mesh again each frame.
        if (!g.vao || g.vertexCount != m.mesh->VertexCount() || g.sourceIndexCount != m.mesh->indices.size())
            UploadMesh(*m.mesh, g);
        frameMeshes_.push_back(&g);
    }
    frameTextures_.clear();
    for (const FrameList::PictureEntry& p : frame.pictures()) {
        Texture& t = textures_[p.id];
        if (!t.id || t.version != p.version) UploadPicture(*p.picture, t);
        frameTextures_.push_back(t.id);
    }
}

// Copies the mesh's separate arrays into one interleaved buffer and sets up its vertex array. A
// mesh seen before keeps its GL names and has its contents replaced. The vertex array is complete
// but for the instance pointers, which PointInstances sets before a draw.
void GlDevice::UploadMesh(const Mesh& mesh, GpuMesh& g) {
    if (!g.vao) {
        gl_.GenVertexArrays(1, &g.vao);
        gl_.GenBuffers(1, &g.vertices);
        gl_.GenBuffers(1, &g.indices);
    }
    size_t count = mesh.VertexCount();
    g.vertexCount = count;
    g.sourceIndexCount = mesh.indices.size();
    // An optional array counts only if it has one entry per vertex: with 4 positions and 3 colours
    // the mesh is drawn white. That also keeps the loop from reading past a shorter array.
    const bool hasNormals = mesh.normals.size() == count;
    std::vector<MeshVertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        MeshVertex& v = vertices[i];
        Vec3 p = mesh.positions[i], n = hasNormals ? mesh.normals[i] : Vec3{};
        Color c = mesh.colors.size() == count ? mesh.colors[i] : Color::White();
        Vec2 uv = mesh.uvs.size() == count ? mesh.uvs[i] : Vec2{};
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, FlipV(uv.y)}};
    }
    // Indices past the vertices would read outside the buffer.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.indices.size());
    ForEachTriangle(mesh, [&](uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); });
    g.indexCount = GLsizei(indices.size());

    // The vertex array comes first: the element buffer binding is stored in whichever one is
    // bound, and would otherwise end up in another mesh's.
    state_.BindVertexArray(g.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, g.vertices);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                   GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    auto attribute = [&](GLuint location, GLint size, size_t offset) {
        gl_.EnableVertexAttribArray(location);
        gl_.VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, Offset(offset));
    };
    attribute(gl::kMeshPosition, 3, offsetof(MeshVertex, position));
    attribute(gl::kMeshNormal, 3, offsetof(MeshVertex, normal));
    attribute(gl::kMeshColor, 4, offsetof(MeshVertex, color));
    attribute(gl::kMeshUv, 2, offsetof(MeshVertex, uv));
    // The instance attributes read from the instance buffer, pointed at each group's instances
    // when it is drawn.
    for (GLuint location = gl::kInstanceMvp; location <= gl::kInstanceTint; ++location) {
        gl_.EnableVertexAttribArray(location);
        // Divisor 1 steps these once per instance instead of once per vertex. The loop runs over
        // the locations from kInstanceMvp to kInstanceTint, so the matrix columns must lie between
        // them.
        gl_.VertexAttribDivisor(location, 1);
    }
    ++stats_.uploads;
}

// A new size gets new storage, an unchanged one has its pixels overwritten. An existing texture
// keeps its name in both cases, so cached bindings remain right.
void GlDevice::UploadPicture(const Picture& picture, Texture& t) {
    if (!t.id) gl_.GenTextures(1, &t.id);
    state_.SelectTexture(int(kUploadUnit), t.id);
    if (t.width != picture.Width() || t.height != picture.Height()) {
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width(), picture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       picture.Data());
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        t.width = picture.Width();
        t.height = picture.Height();
    } else {
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Data());
    }
    t.version = picture.Version();
    ++stats_.uploads;
}

// Uniforms stay with their program, so they are sent again only when the light or the shadow
// decision differs from what was last sent. The shadow map is made the first time a light asks for
// it; a failure there turns the shadow off but keeps the light.
void GlDevice::SetLight(const DirectionalLight& light) {
    const bool shadowed = light.sunShadow && MakeShadowMap();
    if (lightSet_ && light == light_ && shadowed == shadowed_) return;
    light_ = light;
    lightSet_ = true;
    shadowed_ = shadowed;
    const gl::MeshProgram& p = meshProgram_;
    const Vec3 toLight = (-light.direction).Normalized();
    state_.UseProgram(p.program);
    gl_.Uniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    gl_.Uniform3f(p.lightColor, light.color.r, light.color.g, light.color.b);
    gl_.Uniform1f(p.intensity, light.intensity);
    gl_.Uniform3f(p.sky, light.skyAmbient.r, light.skyAmbient.g, light.skyAmbient.b);
    gl_.Uniform3f(p.ground, light.groundAmbient.r, light.groundAmbient.g, light.groundAmbient.b);
    gl_.Uniform3f(p.fog, light.fog.r, light.fog.g, light.fog.b);
    const float range = light.fogEnd - light.fogStart;
    // The inverse range spares the shader a division: fog from 10 to 60 sends 1 / 50 = 0.02. An
    // empty or reversed range sends 0 instead of dividing by zero.
    gl_.Uniform2f(p.fogRange, light.fogStart, range > 0 ? 1.0f / range : 0.0f);
    gl_.Uniform1i(p.shadowed, shadowed ? 1 : 0);
    gl_.Uniform1f(p.shadowTexel, 1.0f / float(kShadowMapSize));
    gl_.UniformMatrix4fv(p.clipToSun, 1, GL_FALSE, light.clipToSun.m);
    state_.UseProgram(shadowProgram_.program);
    gl_.UniformMatrix4fv(shadowProgram_.clipToSun, 1, GL_FALSE, light.clipToSun.m);
    state_.CountChange();
}

// shadowMapSize_ is 0 before the first try, the size after success and -1 after a failure, so a
// failed target is not tried again each frame. The first call leaves the shadow framebuffer bound;
// Submit binds its own target afterwards.
bool GlDevice::MakeShadowMap() {
    if (shadowMapSize_ != 0) return shadowMapSize_ > 0;
    state_.SelectTexture(gl::kShadowUnit, shadowTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // Depth alone: no colour is drawn or read.
    const GLenum none = GL_NONE;
    gl_.DrawBuffers(1, &none);
    gl_.ReadBuffer(GL_NONE);
    const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    shadowMapSize_ = complete ? kShadowMapSize : -1;
    if (!complete && !warned_) {
        warned_ = true;
        warning_ = "drawing without the sun's shadow map: its depth target is incomplete";
    }
    return complete;
}

// Needs the instance buffer already filled, and leaves its own framebuffer and viewport set, which
// Submit puts back.
void GlDevice::DrawSunShadow(const FrameList& frame) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    gl_.Viewport(0, 0, kShadowMapSize, kShadowMapSize);
    state_.SetDepthWrite(true);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    state_.UseProgram(shadowProgram_.program);
    state_.SetCapability(GL_BLEND, false);
    state_.SetCapability(GL_DEPTH_TEST, true);
    // Both faces, pushed back a little by their slope so lit surfaces do not shadow themselves.
    state_.SetCapability(GL_CULL_FACE, false);
    // state_ does not track this switch, so it is turned on here and off again below; left on, it
    // would shift the depth of the scene's own draws.
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(2.0f, 4.0f);
    for (const FrameList::Draw& d : frame.draws()) {
        if (d.kind != FrameList::DrawKind::Meshes || d.pipeline.blended || !d.pipeline.lit) continue;
        PointInstances(d);
        gl_.DrawElementsInstanced(GL_TRIANGLES, frameMeshes_[d.mesh]->indexCount, GL_UNSIGNED_INT, nullptr,
                                  GLsizei(d.count));
        state_.CountDraw();
        ++stats_.shadowDrawCalls;
    }
    gl_.Disable(GL_POLYGON_OFFSET_FILL);
}

// Lowering maxSamples_ makes ResizeTarget settle on one sample from now on, so the failed target
// is not attempted again each frame.
void GlDevice::NoMultisampling(const std::string& why) {
    maxSamples_ = 1;
    if (warned_) return;
    warned_ = true;
    warning_ = "drawing without multisampling: " + why;
}

// Works out the sample count and remakes the storage only if something changed. With 8 asked, a
// GPU limit of 4 and a sampleLimit_ of 16, `most` is 4, so 4 are tried; 0 or 1 asked gives a plain
// target. The single-sampled colour buffer is made in both cases, since multisampled frames are
// resolved into it.
void GlDevice::ResizeTarget(int width, int height, int asked) {
    const int most = std::max(1, std::min(maxSamples_, sampleLimit_));
    int samples = std::min(asked, most);
    if (samples < asked && !warned_) {
        warned_ = true;
        warning_ = std::to_string(asked) + " samples per pixel asked, the GPU has " + std::to_string(most) +
                   (samples < 2 ? ": drawing without multisampling" : ": drawing with " + std::to_string(samples));
    }
    if (samples < 2) samples = 1;
    // Compared after clamping, so asking for more than the GPU has does not remake the target each
    // frame.
    if (width == targetWidth_ && height == targetHeight_ && samples == targetSamples_) return;
    targetWidth_ = width;
    targetHeight_ = height;
    gl_.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    if (samples > 1 && !MakeMultisampled(width, height, samples)) samples = 1;
    targetSamples_ = samples;
    // The depth buffer of whichever target is drawn into; the other one's storage is let go.
    const bool single = samples == 1;
    if (single) {
        for (GLuint b : {msColorBuffer_, msDepthBuffer_}) {
            gl_.BindRenderbuffer(GL_RENDERBUFFER, b);
            gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
        }
    }
    gl_.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, single ? width : 0, single ? height : 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Attaching 0 detaches the depth buffer: a zero-sized attachment would make the framebuffer
    // incomplete and the resolve into it fail.
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, single ? depthBuffer_ : 0);
}

// Leaves msFramebuffer_ bound; true means it is complete, with colour and depth at the same sample
// count. The clearing of old errors stops after 8, as a lost context can go on reporting one.
bool GlDevice::MakeMultisampled(int width, int height, int samples) {
    // An earlier call's error is not this one's.
    for (int i = 0; i < 8 && gl_.GetError() != GL_NO_ERROR; ++i) continue;
    gl_.BindRenderbuffer(GL_RENDERBUFFER, msColorBuffer_);
    gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, msDepthBuffer_);
    gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, msFramebuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorBuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepthBuffer_);
    const GLenum error = gl_.GetError();
    const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (error == GL_NO_ERROR && status == GL_FRAMEBUFFER_COMPLETE) return true;
    const std::string target = "a target of " + std::to_string(samples) + " samples per pixel";
    if (error != GL_NO_ERROR)
        NoMultisampling("GL error " + std::to_string(error) + " making " + target);
    else
        NoMultisampling(target + " is incomplete (status " + std::to_string(status) + ")");
    return false;
}

// ---------------------------------------------------------------- submission

void GlDevice::UploadStream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    if (bytes == 0) return;
    gl_.BindBuffer(target, buffer);
    // A fresh store each frame (the driver need not wait for the last frame's draws), grown by
    // half again when too small.
    if (bytes > capacity) capacity = bytes + bytes / 2;
    // Null data only reserves. Starting from 0, 1000 bytes reserve 1500; 1200 in the next frame
    // fit that size, and 1600 raise it to 2400.
    gl_.BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// The order matters: resources first, because draws index frameMeshes_ and frameTextures_; the
// light before the target is bound, because making the shadow map binds another framebuffer; the
// instances before the sun's pass, which reads them. The counters are cleared ahead of all this so
// that the frame's uploads are counted.
void GlDevice::Submit(const FrameList& frame) {
    if (!ready_) return;
    stats_ = {};
    state_.ResetCounts();
    MakeResources(frame);
    SetLight(frame.light());
    const int width = frame.Width(), height = frame.Height();
    ResizeTarget(width, height, askedSamples_);
    const bool multisampled = targetSamples_ > 1;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, multisampled ? msFramebuffer_ : framebuffer_);
    gl_.Viewport(0, 0, width, height);
    const auto& instances = frame.instances();
    const auto& vertices = frame.batchVertices();
    const auto& indices = frame.batchIndices();
    UploadStream(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances.data(),
                 instances.size() * sizeof(FrameList::Instance));
    UploadStream(GL_ARRAY_BUFFER, batchVertexBuffer_, vertexCapacity_, vertices.data(),
                 vertices.size() * sizeof(FrameList::BatchVertex));
    state_.BindVertexArray(batchVao_);  // the index buffer binding belongs to the vertex array
    UploadStream(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_, indexCapacity_, indices.data(),
                 indices.size() * sizeof(uint32_t));
    state_.BindTexture(gl::kShadowUnit, shadowTexture_);
    if (shadowed_) {
        DrawSunShadow(frame);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, multisampled ? msFramebuffer_ : framebuffer_);
        gl_.Viewport(0, 0, width, height);
    }
    // Draws run in list order with no sorting, so blended ones come out right only if listed after
    // what they cover. The target is cleared only by a Clear entry.
    for (const FrameList::Draw& d : frame.draws()) {
        switch (d.kind) {
            case FrameList::DrawKind::Clear:
                state_.SetDepthWrite(true);  // clearing depth needs it
                gl_.ClearColor(d.color.r, d.color.g, d.color.b, d.color.a);
                gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case FrameList::DrawKind::Meshes: SubmitMeshes(d); break;
            case FrameList::DrawKind::Batch: SubmitBatch(d); break;
        }
    }
    if (multisampled) {
        // Resolved once, for the window and the read-back alike.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer_);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        // A multisampled blit needs equal rectangles, so scaling is left to Present. Depth is not
        // resolved.
        gl_.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    stats_.drawCalls = state_.draws();
    stats_.stateChanges = state_.changes();
}

void GlDevice::SubmitMeshes(const FrameList::Draw& c) {
    const FrameList::Pipeline& k = c.pipeline;
    const GpuMesh& mesh = *frameMeshes_[c.mesh];
    state_.UseProgram(meshProgram_.program);
    const int values[4] = {k.lit, k.textured, k.blended, k.fogged};
    const GLint locations[4] = {meshProgram_.lit, meshProgram_.textured, meshProgram_.blended, meshProgram_.fogged};
    // Uniforms belong to the program, so the values last sent are still there and equal ones are
    // skipped. This needs the program made current above.
    for (int i = 0; i < 4; ++i) {
        if (meshUniforms_[i] == values[i]) continue;
        meshUniforms_[i] = values[i];
        gl_.Uniform1i(locations[i], values[i]);
        state_.CountChange();
    }
    state_.SetCapability(GL_BLEND, k.blended);
    state_.SetCapability(GL_DEPTH_TEST, k.depthTest);
    state_.SetCapability(GL_CULL_FACE, k.cull);
    state_.SetDepthWrite(k.depthWrite);
    // Untextured draws leave the unit as it was, with the textured uniform at 0. Unit 0 is shared
    // with the batches, so the sampler is set along with the texture.
    if (k.textured) {
        state_.BindTexture(0, frameTextures_[c.picture]);
        state_.BindSampler(0, repeatSampler_);
    }
    PointInstances(c);
    gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(c.count));
    state_.CountDraw();
}

// ES 3.0 draws have no first-instance argument, so the pointers are moved to the group instead:
// c.first = 3 starts them three Instance sizes into the buffer. A matrix takes one location per
// column; column 2 of mvp starts 2 * 4 * 4 = 32 bytes into it, that of normal 2 * 3 * 4 = 24. The
// vertex array is bound first, as it stores the pointers.
void GlDevice::PointInstances(const FrameList::Draw& c) {
    state_.BindVertexArray(frameMeshes_[c.mesh]->vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(FrameList::Instance);
    const size_t base = size_t(c.first) * sizeof(FrameList::Instance);
    for (GLuint col = 0; col < 4; ++col)
        gl_.VertexAttribPointer(gl::kInstanceMvp + col, 4, GL_FLOAT, GL_FALSE, stride,
                                Offset(base + offsetof(FrameList::Instance, mvp) + size_t(col) * 4 * sizeof(float)));
    for (GLuint col = 0; col < 3; ++col)
        gl_.VertexAttribPointer(gl::kInstanceNormal + col, 3, GL_FLOAT, GL_FALSE, stride,
                                Offset(base + offsetof(FrameList::Instance, normal) + size_t(col) * 3 * sizeof(float)));
    gl_.VertexAttribPointer(gl::kInstanceTint, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(FrameList::Instance, tint)));
    state_.CountChange();
}

// Batches are blended, not culled and write no depth: they can be hidden by the scene if depthTest
// asks for it, but do not hide later draws. An empty one returns before changing state.
void GlDevice::SubmitBatch(const FrameList::Draw& c) {
    if (c.count == 0) return;
    state_.UseProgram(batchProgram_.program);
    state_.SetCapability(GL_BLEND, true);
    state_.SetCapability(GL_DEPTH_TEST, c.depthTest);
    state_.SetCapability(GL_CULL_FACE, false);
    state_.SetDepthWrite(false);
    for (int u = 0; u < c.units; ++u) {
        state_.BindTexture(u, frameTextures_[c.pictures[u]]);
        state_.BindSampler(u, SamplerFor(c.wraps[u]));
    }
    state_.BindVertexArray(batchVao_);
    // c.first counts indices while GL wants bytes: a first of 6 gives an offset of 24.
    gl_.DrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT, Offset(size_t(c.first) * sizeof(uint32_t)));
    state_.CountDraw();
}

// ---------------------------------------------------------------- the frame's pixels

const Framebuffer* GlDevice::ReadFrame() {
    if (!ready_ || targetWidth_ == 0 || targetHeight_ == 0) return nullptr;
    const int w = targetWidth_, h = targetHeight_;
    if (read_.Width() != w || read_.Height() != h) read_.Resize(w, h);
    readRows_.resize(size_t(w) * size_t(h));
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readRows_.data());
    if (gl_.GetError() != GL_NO_ERROR) return nullptr;
    // GL's rows run bottom-up.
    for (int row = 0; row < h; ++row)
        std::memcpy(static_cast<void*>(read_.ColorRow(row)), &readRows_[size_t(h - 1 - row) * size_t(w)],
                    size_t(w) * sizeof(Rgba8));
    // Points to the device's own buffer, which the next successful ReadFrame overwrites.
    return &read_;
}

// Copies to framebuffer 0, the context's default one. Both have rows running bottom-up, so nothing
// is flipped; another size than the target's gets a nearest-pixel stretch.
bool GlDevice::Present(int width, int height) {
    if (!ready_ || targetWidth_ == 0) return false;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.BlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

// Blocks until GL has carried out the earlier calls. Before Init the pointer may still be null,
// hence the test.
void GlDevice::Finish() {
    if (ready_) gl_.Finish();
}

}  // namespace rt
