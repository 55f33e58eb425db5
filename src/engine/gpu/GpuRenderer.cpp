/*
 * Records a frame as a short list of commands and then plays it into an offscreen framebuffer
 * through OpenGL. BeginFrame empties the lists. The drawing calls cull, upload meshes and textures
 * when needed, and gather meshes in pending_ and quads in vertices_ and indices_. FlushMeshes
 * turns the waiting meshes into instanced groups, and it runs before a quad or clear is recorded
 * so that drawing order is kept. EndFrame uploads the gathered arrays and issues the commands in
 * order, with state_ tracking the GL state set along the way. Init has to succeed first, since
 * drawing calls return early while ready_ is false.
 */
#include "engine/gpu/GpuRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>

namespace rt {

namespace {

// Meshes this small that are drawn textured, unlit, both faces and without depth (the sprites)
// go into the batches with the quads instead of taking an instanced draw each.
constexpr size_t kBatchMeshVertices = 8;
// Batches use units 0 to kBatchUnits - 1, so an upload bound on the unit after them leaves their
// textures in place.
constexpr GLuint kUploadUnit = gl::kBatchUnits;  // the unit uploads bind their textures on

// Vertex of an uploaded mesh: position, normal, colour, uv.
struct MeshVertex {
    // All fields are floats because MeshFor points each attribute with GL_FLOAT. A field of
    // another type would need its own pointer call there.
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
};

// While a buffer is bound, GL reads the pointer argument of attribute and draw calls as a byte
// offset into that buffer. This makes such an argument from a number.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// True when every corner of the box, carried by `mvp`, lies outside one same plane of the view
// volume: nothing of the mesh can be seen.
bool OutsideView(const Box3& box, const Mat4& mvp) {
    // One bit for each of the six planes, all set at the start. Each corner keeps only the bits of
    // planes it lies outside too, so a bit left at the end means all eight corners are beyond that
    // plane. The loop stops early once no bit is left.
    unsigned common = 0x3F;
    for (int corner = 0; corner < 8 && common; ++corner) {
        Vec4 p = mvp * Vec4{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                            corner & 4 ? box.max.z : box.min.z, 1};
        // The comparisons are made in clip space without dividing by w, so corners behind the eye
        // need no special case. With w = 1, a corner at x = -3 sets bit 0 and one at x = 3 sets
        // bit 1. A box with both corners leaves neither bit and is kept.
        common &= unsigned(p.x < -p.w) | unsigned(p.x > p.w) << 1 | unsigned(p.y < -p.w) << 2 |
                  unsigned(p.y > p.w) << 3 | unsigned(p.z < -p.w) << 4 | unsigned(p.z > p.w) << 5;
    }
    // The answer errs towards drawing: a box that is out of view but not wholly beyond any single
    // plane still counts as visible.
    return common != 0;
}

}  // namespace

GpuRenderer::GpuRenderer() = default;

// Deletes the mesh and texture objects but keeps programs, samplers and stream buffers, so drawing
// can go on and upload again on demand. Recorded commands hold pointers into meshes_ and texture
// names, so call this between frames, not between recording and EndFrame.
void GpuRenderer::ReleaseResources() {
    if (!ready_) return;
    for (auto& [mesh, g] : meshes_) {
        gl_.DeleteVertexArrays(1, &g.vao);
        gl_.DeleteBuffers(1, &g.vertices);
        gl_.DeleteBuffers(1, &g.indices);
    }
    for (auto& [picture, t] : textures_) gl_.DeleteTextures(1, &t.id);
    meshes_.clear();
    textures_.clear();
    // lastTexture_ points into textures_, which has just been emptied. Without this the shortcut
    // in TextureFor would follow a dangling pointer.
    lastPicture_ = nullptr;
    lastTexture_ = nullptr;
    // Names just deleted may come back for new objects.
    state_.Reset();
    // -1 matches neither 0 nor 1, so the next SubmitMeshes sends these uniforms again.
    meshUniforms_[0] = meshUniforms_[1] = meshUniforms_[2] = -1;
}

// The deletions are GL calls, so the context must still be current when the renderer is destroyed.
GpuRenderer::~GpuRenderer() {
    if (!ready_) return;
    ReleaseResources();
    GLuint buffers[] = {instanceBuffer_, batchVertexBuffer_, batchIndexBuffer_};
    gl_.DeleteBuffers(3, buffers);
    gl_.DeleteVertexArrays(1, &batchVao_);
    GLuint samplers[] = {clampSampler_, repeatSampler_};
    gl_.DeleteSamplers(2, samplers);
    GLuint renderbuffers[] = {colorBuffer_, depthBuffer_};
    gl_.DeleteRenderbuffers(2, renderbuffers);
    gl_.DeleteFramebuffers(1, &framebuffer_);
    gl_.DeleteProgram(meshProgram_.program);
    gl_.DeleteProgram(batchProgram_.program);
}

// Builds the objects that last as long as the renderer. ready_ is set only at the very end, so
// after a failure the drawing calls stay without effect. A call after a success returns true at
// once and builds nothing.
bool GpuRenderer::Init(gl::Api::Lookup lookup, bool es, std::string& error) {
    if (ready_) return true;
    if (!gl_.Load(lookup, error)) return false;
    if (!gl::BuildMeshProgram(gl_, es, meshProgram_, error) || !gl::BuildBatchProgram(gl_, es, batchProgram_, error))
        return false;
    state_.Reset();

    // The software renderer's one light.
    const DirectionalLight light;
    // The shader is given the direction towards the light, so the light's own direction is negated
    // and brought to unit length.
    Vec3 toLight = (-light.direction).Normalized();
    // glUniform calls act on the program in use, so it has to be selected first. The values stay
    // with the program, which is why the light is sent once here and not per frame.
    state_.UseProgram(meshProgram_.program);
    gl_.Uniform3f(meshProgram_.toLight, toLight.x, toLight.y, toLight.z);
    gl_.Uniform3f(meshProgram_.lightColor, light.color.r, light.color.g, light.color.b);
    gl_.Uniform1f(meshProgram_.intensity, light.intensity);
    gl_.Uniform3f(meshProgram_.ambient, light.ambient.r, light.ambient.g, light.ambient.b);

    GLuint samplers[2];
    gl_.GenSamplers(2, samplers);
    clampSampler_ = samplers[0];
    repeatSampler_ = samplers[1];
    // A bound sampler object overrides the filter and wrap settings of the texture itself. One
    // texture can therefore be clamped for a quad and repeated on a mesh without being changed.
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
    // The vertex array records the index buffer binding, and each attribute pointer records the
    // array buffer bound when it is set. Both buffers must be bound after the vertex array and
    // before the pointers below.
    state_.BindVertexArray(batchVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, batchVertexBuffer_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_);
    const GLsizei stride = sizeof(BatchVertex);
    gl_.EnableVertexAttribArray(gl::kBatchPosition);
    gl_.VertexAttribPointer(gl::kBatchPosition, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(BatchVertex, position)));
    gl_.EnableVertexAttribArray(gl::kBatchUv);
    gl_.VertexAttribPointer(gl::kBatchUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(BatchVertex, uv)));
    gl_.EnableVertexAttribArray(gl::kBatchColor);
    // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
    gl_.VertexAttribPointer(gl::kBatchColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(BatchVertex, color)));
    gl_.EnableVertexAttribArray(gl::kBatchSampler);
    // The integer form of the call hands over the texture unit and the batch mode as whole
    // numbers, with no conversion to float.
    gl_.VertexAttribIPointer(gl::kBatchSampler, 2, GL_UNSIGNED_BYTE, stride, Offset(offsetof(BatchVertex, sampler)));

    gl_.GenFramebuffers(1, &framebuffer_);
    GLuint renderbuffers[2];
    gl_.GenRenderbuffers(2, renderbuffers);
    colorBuffer_ = renderbuffers[0];
    depthBuffer_ = renderbuffers[1];

    // Fixed for the renderer's life: the depth test of the software renderer (nearer wins),
    // source-over blending of colours that are not premultiplied, clockwise front faces.
    gl_.DepthFunc(GL_LESS);
    // Colour is weighted by source alpha, while alpha itself uses a source weight of one. Red 1.0
    // at alpha 0.25 over an opaque red of 0.2 gives 0.25 + 0.15 = 0.4, and the alpha stays 0.25 +
    // 0.75 = 1.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.FrontFace(GL_CW);
    gl_.CullFace(GL_BACK);
    // Pixel rows are tightly packed at four bytes per pixel, so an alignment of 4 adds no padding
    // at any width.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL keeps an error flag until it is asked for, so this one check covers the setup calls
    // above.
    if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    ready_ = true;
    return true;
}

std::string GpuRenderer::Describe() const {
    // The function pointer is null until the GL functions have been loaded, so this can be called
    // before Init.
    if (!gl_.GetString) return "no GL";
    auto text = [&](GLenum name) {
        const GLubyte* s = gl_.GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

// ---------------------------------------------------------------- resources

const GpuRenderer::GpuMesh& GpuRenderer::MeshFor(const Mesh& mesh) {
    // Meshes are known by their address. A change in the vertex or index count makes the entry
    // upload again into the buffers it already has.
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end() && it->second.vertexCount == mesh.VertexCount() &&
        size_t(it->second.indexCount) == mesh.indices.size())
        return it->second;
    GpuMesh& g = meshes_[&mesh];
    if (!g.vao) {
        gl_.GenVertexArrays(1, &g.vao);
        gl_.GenBuffers(1, &g.vertices);
        gl_.GenBuffers(1, &g.indices);
    }
    size_t count = mesh.VertexCount();
    g.vertexCount = count;
    // Normals, colours and uvs count only when there is one for each vertex. Otherwise the
    // vertices get zero normals, white and a zero uv, so the layout is the same for every mesh.
    g.hasNormals = mesh.normals.size() == count;
    g.opaque = true;
    std::vector<MeshVertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        MeshVertex& v = vertices[i];
        Vec3 p = mesh.positions[i], n = g.hasNormals ? mesh.normals[i] : Vec3{};
        Color c = mesh.colors.size() == count ? mesh.colors[i] : Color::White();
        Vec2 uv = mesh.uvs.size() == count ? mesh.uvs[i] : Vec2{};
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
        // One vertex with alpha below 1 makes the whole mesh blended in DrawMesh, which takes it
        // out of the free reordering in FlushMeshes.
        g.opaque = g.opaque && c.a >= 1;
    }
    // Indices past the vertices would read outside the buffer: they are dropped, as the
    // software renderer drops their triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // Whole triangles are kept or dropped. With 4 vertices the triangle 0, 1, 4 goes entirely, and
    // one or two indices left over at the end are ignored.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a < count && b < count && c < count) indices.insert(indices.end(), {a, b, c});
    }
    // The count is of the indices kept, because the draw call must not run past what was uploaded.
    g.indexCount = GLsizei(indices.size());

    // The vertex array must be bound before the index buffer, or that binding would be recorded in
    // whichever array was bound last.
    state_.BindVertexArray(g.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, g.vertices);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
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
        gl_.VertexAttribDivisor(location, 1);
    }
    ++recording_.uploads;
    return g;
}

const GpuRenderer::Texture& GpuRenderer::TextureFor(const Picture& picture) {
    // Quads in a row often name the same picture, and this skips the map lookup for them. The
    // version is compared as well, so a picture changed since its last use is still uploaded.
    if (&picture == lastPicture_ && lastTexture_->version == picture.Version()) return *lastTexture_;
    Texture& t = textures_[&picture];
    if (!t.id || t.version != picture.Version()) Upload(picture, t);
    lastPicture_ = &picture;
    lastTexture_ = &t;
    return t;
}

void GpuRenderer::Upload(const Picture& picture, Texture& t) {
    if (!t.id) gl_.GenTextures(1, &t.id);
    state_.BindTexture(int(kUploadUnit), t.id);
    // Storage is allocated only when the size differs. A picture that changed its texels but not
    // its size is written into the texture it already has.
    if (t.width != picture.Width() || t.height != picture.Height()) {
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width(), picture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       picture.Data());
        // Only level 0 is ever filled, so GL is told that no smaller levels exist.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        t.width = picture.Width();
        t.height = picture.Height();
    } else {
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Data());
    }
    t.version = picture.Version();
    const Rgba8* texels = picture.Data();
    size_t count = size_t(t.width) * size_t(t.height);
    // One texel with alpha below 255 makes meshes using this texture blended. The scan costs a
    // pass over the picture, so it is done on upload and not on each draw.
    t.opaque = std::all_of(texels, texels + count, [](Rgba8 p) { return p.a == 255; });
    ++recording_.uploads;
}

void GpuRenderer::ResizeTarget(int width, int height) {
    // Storage is made again only when the size changes. The return also skips binding the
    // framebuffer, so EndFrame binds it itself.
    if (width == targetWidth_ && height == targetHeight_) return;
    targetWidth_ = width;
    targetHeight_ = height;
    gl_.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
}

// ---------------------------------------------------------------- recording

Painter& GpuRenderer::BeginFrame(int width, int height) {
    // A size of at least 1 keeps the render target valid and keeps AddQuad from dividing by zero.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pending_.clear();
    instances_.clear();
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    recording_ = {};
    return *this;
}

// Waiting meshes were drawn before the clear, so they are flushed first. Otherwise they would be
// recorded after it and show up on the cleared picture.
void GpuRenderer::Clear(Color color) {
    FlushMeshes();
    Command c;
    c.kind = CommandKind::Clear;
    c.color = color;
    commands_.push_back(c);
}

// Takes one of three ways: a mesh whose given bounds are out of view is only counted, a small
// sprite-like one joins the batches, and any other waits in pending_ for FlushMeshes. Without
// bounds there is no culling.
void GpuRenderer::DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                           const MeshOptions& options) {
    if (!ready_ || mesh.positions.empty() || mesh.indices.empty()) return;
    const Mat4 mvp = viewProj * model;
    if (options.bounds && OutsideView(*options.bounds, mvp)) {
        ++recording_.culled;
        return;
    }
    const bool textured = options.texture && !options.texture->Empty();
    // A mesh lacking a normal for each vertex is treated as unlit even if lighting was asked for,
    // which also lets it qualify for the batches below.
    const bool lit = options.lit && mesh.normals.size() == mesh.positions.size();
    if (textured && !lit && !options.depthWrite && !options.cullBackFaces && mesh.VertexCount() <= kBatchMeshVertices) {
        AddBatchMesh(mesh, mvp, tint, options);
        return;
    }
    const GpuMesh& g = MeshFor(mesh);
    PendingMesh p;
    // The key keeps a pointer to the entry in meshes_, so that entry must stay alive until
    // EndFrame has drawn the command.
    p.key.mesh = &g;
    p.key.lit = lit;
    p.key.cull = options.cullBackFaces;
    p.key.depthTest = options.depthTest;
    p.key.depthWrite = options.depthWrite;
    // Translucency can come from the tint, the vertex colours or, further down, the texture. Any
    // one of them is enough to make the mesh blended.
    p.key.blended = tint.a < 1 || !g.opaque;
    if (textured) {
        const Texture& t = TextureFor(*options.texture);
        p.key.texture = t.id;
        p.key.blended = p.key.blended || !t.opaque;
    }
    std::copy(mvp.m, mvp.m + 16, p.instance.mvp);
    // For example, a model stretched by 2 along x multiplies the x of its normals by 0.5, which
    // keeps them at right angles to the stretched surface.
    if (lit) {
        // The inverse's transpose carries normals to world space; its columns are the
        // inverse's rows.
        const Mat4 inverse = model.Inverse();
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) p.instance.normal[col * 3 + row] = inverse.At(col, row);
    } else {
        std::fill(p.instance.normal, p.instance.normal + 9, 0.0f);
    }
    p.instance.tint[0] = tint.r, p.instance.tint[1] = tint.g, p.instance.tint[2] = tint.b, p.instance.tint[3] = tint.a;
    pending_.push_back(p);
}

void GpuRenderer::FlushMeshes() {
    if (pending_.empty()) return;
    // Opaque meshes come out the same in any order, so they are gathered by shape and state;
    // blended ones follow in the order they were drawn.
    order_.resize(pending_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = uint32_t(i);
    // std::sort may swap equal elements, so the final comparison by index is what keeps blended
    // meshes in drawing order. Pending A, B, A with B blended becomes A, A, B: one command with
    // two instances and one with a single instance.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const MeshKey &x = pending_[a].key, &y = pending_[b].key;
        if (x.blended != y.blended) return !x.blended;
        if (!x.blended) {
            auto rank = [](const MeshKey& k) {
                return std::make_tuple(k.mesh, k.texture, k.lit, k.cull, k.depthTest, k.depthWrite);
            };
            if (rank(x) != rank(y)) return rank(x) < rank(y);
        }
        return a < b;
    });
    for (uint32_t i : order_) {
        const PendingMesh& p = pending_[i];
        // Instances are appended in the same order as the commands, so each command's instances
        // form one unbroken run that first and count describe.
        instances_.push_back(p.instance);
        Command* last = commands_.empty() ? nullptr : &commands_.back();
        if (last && last->kind == CommandKind::Meshes && last->mesh == p.key) {
            ++last->count;
            continue;
        }
        Command c;
        c.kind = CommandKind::Meshes;
        c.mesh = p.key;
        c.first = uint32_t(instances_.size() - 1);
        c.count = 1;
        commands_.push_back(c);
    }
    recording_.instances += int(pending_.size());
    pending_.clear();
}

// Returns the last command when it is a batch with the same depth setting, and otherwise starts a
// new one. Only the last batch may grow, which keeps each batch's indices in one run. The
// reference holds only until the next command is pushed.
GpuRenderer::Command& GpuRenderer::BatchFor(bool depthTest) {
    if (!commands_.empty() && commands_.back().kind == CommandKind::Batch && commands_.back().depthTest == depthTest)
        return commands_.back();
    Command c;
    c.kind = CommandKind::Batch;
    c.depthTest = depthTest;
    c.first = uint32_t(indices_.size());
    commands_.push_back(c);
    return commands_.back();
}

uint8_t GpuRenderer::UnitFor(bool depthTest, GLuint texture, GLuint sampler, Command*& batch) {
    batch = &BatchFor(depthTest);
    // Texture and sampler must both match, so one texture used clamped by a quad and repeated by a
    // mesh takes two units of the same batch.
    for (int u = 0; u < batch->units; ++u)
        if (batch->textures[u] == texture && batch->samplers[u] == sampler) return uint8_t(u);
    // The new batch starts with no units taken and becomes the last command, so later quads join
    // it through BatchFor.
    if (batch->units == gl::kBatchUnits) {
        // Every unit is taken: a new batch goes on from here.
        Command c;
        c.kind = CommandKind::Batch;
        c.depthTest = depthTest;
        c.first = uint32_t(indices_.size());
        commands_.push_back(c);
        batch = &commands_.back();
    }
    batch->textures[batch->units] = texture;
    batch->samplers[batch->units] = sampler;
    return uint8_t(batch->units++);
}

// Appends four vertices and two triangles to the current batch. Meshes still waiting were drawn
// earlier, so they are flushed first to stay underneath.
void GpuRenderer::AddQuad(Rect rect, const Mat4& m, Rgba8 color, GLuint texture, Rect uv, gl::BatchMode mode) {
    FlushMeshes();
    Command* batch = nullptr;
    // An untextured quad claims no unit, so it joins any batch without depth testing, full or not.
    // UnitFor sets batch for the other modes, and the next line fills it in for this one.
    uint8_t unit = mode == gl::kUntextured ? 0 : UnitFor(false, texture, clampSampler_, batch);
    if (!batch) batch = &BatchFor(false);
    // The rectangle's corners carried affinely, as the rasterizer carries them, then into clip
    // space (rows down to y up).
    const float sx = 2.0f / float(width_), sy = 2.0f / float(height_);
    auto corner = [&](float x, float y, float u, float v) {
        float px = m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 3);
        float py = m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 3);
        BatchVertex b;
        b.position[0] = px * sx - 1, b.position[1] = 1 - py * sy, b.position[2] = 0, b.position[3] = 1;
        b.uv[0] = u, b.uv[1] = v;
        b.color[0] = color.r, b.color[1] = color.g, b.color[2] = color.b, b.color[3] = color.a;
        b.sampler[0] = unit, b.sampler[1] = mode;
        b.pad[0] = b.pad[1] = 0;
        vertices_.push_back(b);
    };
    // UVs have their origin at the picture's bottom left; texture rows run top-down.
    const float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    // A uv rectangle with y 0 and height 0.25, the bottom quarter of the picture, gives v0 = 0.75
    // and v1 = 1, which are the last rows of the texture.
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = 1 - uv.y - uv.height, v1 = 1 - uv.y;
    // The base is read before the corners are added. With 8 vertices already there, the quad's
    // indices are 8, 9, 10 and 8, 10, 11.
    uint32_t base = uint32_t(vertices_.size());
    corner(left, top, u0, v0);
    corner(right, top, u1, v0);
    corner(right, bottom, u1, v1);
    corner(left, bottom, u0, v1);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batch->count += 6;
}

// Transforms the vertices here instead of in the shader, so small meshes with different matrices
// can share one draw call with each other and, when depth testing is off, with quads.
void GpuRenderer::AddBatchMesh(const Mesh& mesh, const Mat4& mvp, Color tint, const MeshOptions& options) {
    FlushMeshes();
    Command* batch = nullptr;
    uint8_t unit = UnitFor(options.depthTest, TextureFor(*options.texture).id, repeatSampler_, batch);
    const uint8_t mode = options.sampling == Sampling::Nearest ? gl::kNearest : gl::kBilinear;
    const size_t count = mesh.VertexCount();
    const uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < count; ++i) {
        Vec3 p = mesh.positions[i];
        Vec4 clip = mvp * Vec4{p.x, p.y, p.z, 1};
        Color c = tint;
        if (mesh.colors.size() == count) c = {c.r * mesh.colors[i].r, c.g * mesh.colors[i].g, c.b * mesh.colors[i].b, c.a * mesh.colors[i].a};
        Vec2 uv = mesh.uvs.size() == count ? mesh.uvs[i] : Vec2{};
        Rgba8 rgba = ToRgba8(c);
        BatchVertex b;
        // The position stays in clip space with its own w, so GL still does the clipping and the
        // perspective division.
        b.position[0] = clip.x, b.position[1] = clip.y, b.position[2] = clip.z, b.position[3] = clip.w;
        b.uv[0] = uv.x, b.uv[1] = 1 - uv.y;
        b.color[0] = rgba.r, b.color[1] = rgba.g, b.color[2] = rgba.b, b.color[3] = rgba.a;
        b.sampler[0] = unit, b.sampler[1] = mode;
        b.pad[0] = b.pad[1] = 0;
        vertices_.push_back(b);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Indices are checked against this mesh's own count before base is added. Past that check
        // a bad index could land on another mesh's vertices in the shared array.
        if (a >= count || b >= count || c >= count) continue;
        indices_.insert(indices_.end(), {base + a, base + b, base + c});
        batch->count += 3;
    }
}

void GpuRenderer::FillRect(Rect rect, Color color, const Mat4& transform) {
    Rgba8 rgba = ToRgba8(color);
    // Alpha is tested after the conversion to bytes, so a colour whose alpha becomes 0 adds
    // nothing. Only a size of exactly zero is skipped: a negative width mirrors the quad, which
    // still shows because batches are drawn without face culling.
    if (!ready_ || rect.width == 0 || rect.height == 0 || rgba.a == 0) return;
    AddQuad(rect, transform, rgba, 0, Rasterizer::kFullUv, gl::kUntextured);
}

void GpuRenderer::DrawPicture(const Picture& picture, Rect dst, Color tint, const Mat4& transform, Rect uv,
                              Sampling sampling) {
    Rgba8 rgba = ToRgba8(tint);
    if (!ready_ || picture.Empty() || dst.width == 0 || dst.height == 0 || rgba.a == 0) return;
    // An upload, if one is due, happens now while recording, so the texture is ready before
    // EndFrame draws with it.
    GLuint texture = TextureFor(picture).id;
    AddQuad(dst, transform, rgba, texture, uv, sampling == Sampling::Nearest ? gl::kNearest : gl::kBilinear);
}

// ---------------------------------------------------------------- submission

void GpuRenderer::UploadStream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    // With no data there is no command that reads the buffer, so its old contents can stay.
    if (bytes == 0) return;
    gl_.BindBuffer(target, buffer);
    // A fresh store each frame (the driver need not wait for the last frame's draws), grown by
    // half again when too small.
    if (bytes > capacity) capacity = bytes + bytes / 2;
    gl_.BufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Uploads everything first and then walks the commands, because the draws read from the shared
// buffers. The command list is left as it is until the next BeginFrame.
void GpuRenderer::EndFrame() {
    if (!ready_) return;
    FlushMeshes();
    state_.ResetCounts();
    ResizeTarget(width_, height_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.Viewport(0, 0, width_, height_);
    UploadStream(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances_.data(), instances_.size() * sizeof(Instance));
    UploadStream(GL_ARRAY_BUFFER, batchVertexBuffer_, vertexCapacity_, vertices_.data(), vertices_.size() * sizeof(BatchVertex));
    state_.BindVertexArray(batchVao_);  // the index buffer binding belongs to the vertex array
    UploadStream(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_, indexCapacity_, indices_.data(), indices_.size() * sizeof(uint32_t));
    for (const Command& c : commands_) {
        switch (c.kind) {
            case CommandKind::Clear:
                state_.SetDepthWrite(true);  // clearing depth needs it
                gl_.ClearColor(c.color.r, c.color.g, c.color.b, c.color.a);
                gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CommandKind::Meshes: SubmitMeshes(c); break;
            case CommandKind::Batch: SubmitBatch(c); break;
        }
    }
    // The recording's own counts are copied first, and then the figures known only after the
    // commands have run are filled in.
    stats_ = recording_;
    stats_.drawCalls = state_.draws();
    stats_.stateChanges = state_.changes();
    stats_.batchVertices = int(vertices_.size());
}

void GpuRenderer::SubmitMeshes(const Command& c) {
    const MeshKey& k = c.mesh;
    state_.UseProgram(meshProgram_.program);
    // A texture name of 0 stands for no texture, since GL never generates 0 as a name.
    const int values[3] = {k.lit, k.texture != 0, k.blended};
    const GLint locations[3] = {meshProgram_.lit, meshProgram_.textured, meshProgram_.blended};
    for (int i = 0; i < 3; ++i) {
        // Uniform values stay with the program between draws, so only those that differ from the
        // last ones sent are set.
        if (meshUniforms_[i] == values[i]) continue;
        meshUniforms_[i] = values[i];
        gl_.Uniform1i(locations[i], values[i]);
        state_.CountChange();
    }
    state_.SetCapability(GL_BLEND, k.blended);
    state_.SetCapability(GL_DEPTH_TEST, k.depthTest);
    state_.SetCapability(GL_CULL_FACE, k.cull);
    state_.SetDepthWrite(k.depthWrite);
    if (k.texture) {
        state_.BindTexture(0, k.texture);
        state_.BindSampler(0, repeatSampler_);
    }
    state_.BindVertexArray(k.mesh->vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(Instance);
    // The draw call used here has no argument for a first instance, so the attribute pointers are
    // moved instead. A group with first = 5 starts 5 * sizeof(Instance) bytes into the buffer.
    const size_t base = size_t(c.first) * sizeof(Instance);
    // A matrix attribute takes one location per column. Column 2 of the mvp starts 2 * 4 * 4 = 32
    // bytes into the matrix.
    for (GLuint col = 0; col < 4; ++col)
        gl_.VertexAttribPointer(gl::kInstanceMvp + col, 4, GL_FLOAT, GL_FALSE, stride,
                                Offset(base + offsetof(Instance, mvp) + col * 4 * sizeof(float)));
    for (GLuint col = 0; col < 3; ++col)
        gl_.VertexAttribPointer(gl::kInstanceNormal + col, 3, GL_FLOAT, GL_FALSE, stride,
                                Offset(base + offsetof(Instance, normal) + col * 3 * sizeof(float)));
    gl_.VertexAttribPointer(gl::kInstanceTint, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(Instance, tint)));
    state_.CountChange();
    gl_.DrawElementsInstanced(GL_TRIANGLES, k.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(c.count));
    state_.CountDraw();
}

void GpuRenderer::SubmitBatch(const Command& c) {
    // A batch can be empty when every triangle of its mesh had an index out of range.
    if (c.count == 0) return;
    state_.UseProgram(batchProgram_.program);
    state_.SetCapability(GL_BLEND, true);
    state_.SetCapability(GL_DEPTH_TEST, c.depthTest);
    state_.SetCapability(GL_CULL_FACE, false);
    // Batches never write depth, even when they test it, so sprites are hidden by nearer meshes
    // but do not hide what is drawn later.
    state_.SetDepthWrite(false);
    for (int u = 0; u < c.units; ++u) {
        state_.BindTexture(u, c.textures[u]);
        state_.BindSampler(u, c.samplers[u]);
    }
    state_.BindVertexArray(batchVao_);
    gl_.DrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT, Offset(size_t(c.first) * sizeof(uint32_t)));
    state_.CountDraw();
}

// ---------------------------------------------------------------- the frame's pixels

bool GpuRenderer::ReadFrame(Framebuffer& into) {
    // The target has no size until the first EndFrame, so there is nothing to read before then.
    if (!ready_ || targetWidth_ == 0 || targetHeight_ == 0) return false;
    const int w = targetWidth_, h = targetHeight_;
    if (into.Width() != w || into.Height() != h) into.Resize(w, h);
    readRows_.resize(size_t(w) * size_t(h));
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readRows_.data());
    if (gl_.GetError() != GL_NO_ERROR) return false;
    // GL's rows run bottom-up.
    for (int row = 0; row < h; ++row)
        std::memcpy(static_cast<void*>(into.ColorRow(row)), &readRows_[size_t(h - 1 - row) * size_t(w)], size_t(w) * sizeof(Rgba8));
    return true;
}

void GpuRenderer::Present(int width, int height) {
    if (!ready_ || targetWidth_ == 0) return;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Colour is stretched to the window's size with nearest sampling. Both framebuffers have their
    // origin at the bottom left, so no flip is needed here, unlike in ReadFrame.
    gl_.BlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER sets both the read and the draw target, so the window does not stay
    // bound for drawing.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void GpuRenderer::Finish() {
    if (ready_) gl_.Finish();
}

}  // namespace rt
