/*
 * Records one frame in two parallel forms: `items_`, in call order, and `draws_`, grouped for
 * instancing. Meshes wait in `pending_` until `FlushMeshes` sorts them into instanced draws, while
 * quads and small sprite meshes go straight into triangle batches. Whatever is not a pending mesh
 * flushes first, so the grouping never moves a mesh across a clear, a quad or a sprite. `Begin`
 * must come before the recording and `End` after it, or the last pending meshes never reach
 * `draws_`. Slots are indices into the frame's tables, handed out by `SlotFor` on first use.
 */
#include "engine/draw/FrameList.h"

#include <algorithm>
#include <tuple>

namespace rt {

namespace {
// Meshes this small that are drawn textured, unlit, both faces and without depth writes (the
// sprites) go into the batches with the quads instead of taking an instanced draw each.
constexpr size_t kBatchMeshVertices = 8;

FrameList::BatchMode ModeOf(Sampling sampling) {
    return sampling == Sampling::Nearest ? FrameList::kNearest : FrameList::kBilinear;
}
}  // namespace

// Each corner gets a six-bit code, one bit per clip plane it lies beyond, and the codes are ANDed.
// A bit that survives all eight corners names a plane with the whole box behind it. A box reaching
// from beyond the left plane (bit 0) to beyond the right one (bit 1) gives 1 & 2 = 0 and is kept,
// so a box may be kept although nothing of it shows. The loop stops once no bit is left.
bool OutsideView(const Box3& box, const Mat4& mvp) {
    unsigned common = 0x3F;
    for (int corner = 0; corner < 8 && common; ++corner) {
        Vec4 p = mvp * Vec4{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                            corner & 4 ? box.max.z : box.min.z, 1};
        common &= unsigned(p.x < -p.w) | unsigned(p.x > p.w) << 1 | unsigned(p.y < -p.w) << 2 |
                  unsigned(p.y > p.w) << 3 | unsigned(p.z < -p.w) << 4 | unsigned(p.z > p.w) << 5;
    }
    return common != 0;
}

void FrameList::Begin(int width, int height, const DirectionalLight& light) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    // The scene has the frame's own size unless `EndScene` sets a smaller one.
    sceneWidth_ = width_;
    sceneHeight_ = height_;
    sceneItems_ = 0;
    light_ = light;
    // The counter starts at 0 and is raised before anything is recorded, so 0 in a facts entry
    // means "never drawn". Raising it also makes last frame's slots stale without a walk through
    // the maps.
    ++frame_;
    meshes_.clear();
    pictures_.clear();
    items_.clear();
    pending_.clear();
    draws_.clear();
    instances_.clear();
    vertices_.clear();
    indices_.clear();
    meshesDrawn_ = culled_ = 0;
}

void FrameList::End() { FlushMeshes(); }

void FrameList::EndScene(int width, int height) {
    // Meshes of the scene must become draws now; left pending, they would be sorted together with
    // meshes recorded after it.
    FlushMeshes();
    sceneWidth_ = std::clamp(width, 1, width_);
    sceneHeight_ = std::clamp(height, 1, height_);
    // This is also the index of the first item that follows the scene.
    sceneItems_ = items_.size();
}

// `lastFacts_` points into `pictureFacts_`, so it has to be reset along with the map or it would
// dangle.
void FrameList::ForgetResources() {
    meshFacts_.clear();
    pictureFacts_.clear();
    lastPicture_ = 0;
    lastFacts_ = nullptr;
}

// ---------------------------------------------------------------- the frame's tables

const FrameList::MeshFacts& FrameList::SlotFor(const Mesh& mesh) {
    MeshFacts& f = meshFacts_[mesh.id.value()];
    if (f.frame == 0 || f.vertexCount != mesh.VertexCount() || f.indexCount != mesh.indices.size()) {
        f.vertexCount = mesh.VertexCount();
        f.indexCount = mesh.indices.size();
        // Vertex colours count only when there is one per vertex, the same test `AddBatchMesh`
        // makes; otherwise the mesh is taken as opaque.
        f.opaque = mesh.colors.size() != mesh.VertexCount() ||
                   std::all_of(mesh.colors.begin(), mesh.colors.end(), [](Color c) { return c.a >= 1; });
    }
    // The first use in a frame appends a table entry and its index becomes the slot; later uses in
    // that frame return the same slot.
    if (f.frame != frame_) {
        f.frame = frame_;
        f.slot = uint32_t(meshes_.size());
        meshes_.push_back({mesh.id.value(), &mesh});
    }
    return f;
}

const FrameList::PictureFacts& FrameList::SlotFor(const Picture& picture) {
    const uint64_t id = picture.Id(), version = picture.Version();
    // Runs of quads often share one picture, so the last lookup is remembered to skip the hash.
    // The pointer survives later insertions because `unordered_map` does not move its elements
    // when it rehashes.
    PictureFacts* f = lastFacts_;
    if (id != lastPicture_ || !f) {
        f = &pictureFacts_[id];
        lastPicture_ = id;
        lastFacts_ = f;
    }
    // `Prepare` leaves an entry whose frame is 0, so the texels are still scanned at the first
    // draw, whatever the version is.
    if (f->frame == 0 || f->version != version) {
        f->version = version;
        const Rgba8* texels = picture.Data();
        f->opaque = std::all_of(texels, texels + size_t(picture.Width()) * size_t(picture.Height()),
                                [](Rgba8 p) { return p.a == 255; });
    }
    if (f->frame != frame_) {
        f->frame = frame_;
        f->slot = uint32_t(pictures_.size());
        pictures_.push_back({id, version, &picture});
    }
    return *f;
}

// ---------------------------------------------------------------- recording

void FrameList::Clear(Color color) {
    FlushMeshes();
    Item& item = items_.emplace_back();
    item.kind = ItemKind::Clear;
    item.color = color;
    Draw& d = draws_.emplace_back();
    d.kind = DrawKind::Clear;
    d.color = color;
}

void FrameList::DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                         const MeshOptions& options) {
    // A mesh skipped here or culled below gets no slot and no item, so neither form of the frame
    // names it.
    if (mesh.positions.empty() || mesh.indices.empty()) return;
    const Mat4 mvp = viewProj * model;
    if (options.bounds && OutsideView(*options.bounds, mvp)) {
        ++culled_;
        return;
    }
    const MeshFacts& facts = SlotFor(mesh);
    Item item;
    item.kind = ItemKind::Mesh;
    item.mesh = facts.slot;
    item.color = tint;
    item.transform = model;
    item.viewProj = viewProj;
    item.sampling = options.sampling;
    Pipeline& p = item.pipeline;
    p.textured = options.texture && !options.texture->Empty();
    // The state holds what will really be drawn, not what was asked for: lighting needs normals
    // and fog needs a fogged light. Meshes whose requests differ without effect can then share a
    // draw.
    p.lit = DrawnLit(mesh, options.lit);
    p.cull = options.cullBackFaces;
    p.depthTest = options.depthTest;
    p.depthWrite = options.depthWrite;
    p.fogged = options.fogged && light_.Fogged();
    // One source of transparency is enough: the tint, a vertex colour or, below, a single texel
    // under alpha 255. Blended meshes keep their order in `FlushMeshes`.
    p.blended = tint.a < 1 || !facts.opaque;
    if (p.textured) {
        const PictureFacts& picture = SlotFor(*options.texture);
        item.picture = picture.slot;
        p.blended = p.blended || !picture.opaque;
    }
    items_.push_back(item);

    if (p.textured && !p.lit && !p.fogged && !p.depthWrite && !p.cull && mesh.VertexCount() <= kBatchMeshVertices) {
        AddBatchMesh(mesh, mvp, tint, item.picture, options.sampling, p.depthTest);
        return;
    }
    Pending& pending = pending_.emplace_back();
    pending.mesh = item.mesh;
    pending.picture = item.picture;
    pending.pipeline = p;
    Instance& instance = pending.instance;
    std::copy(mvp.m, mvp.m + 16, instance.mvp);
    if (p.lit) {
        // The inverse's transpose carries normals to world space; its columns are the
        // inverse's rows.
        const Mat4 inverse = model.Inverse();
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) instance.normal[col * 3 + row] = inverse.At(col, row);
    } else {
        std::fill(instance.normal, instance.normal + 9, 0.0f);
    }
    instance.tint[0] = tint.r, instance.tint[1] = tint.g, instance.tint[2] = tint.b, instance.tint[3] = tint.a;
}

void FrameList::FillRect(Rect rect, Color color, const Mat4& transform) {
    // Alpha is tested after the conversion to 8 bits, so a colour that converts to alpha 0 leaves
    // no item either.
    const Rgba8 rgba = ToRgba8(color);
    if (rect.width == 0 || rect.height == 0 || rgba.a == 0) return;
    AddQuad(rect, transform, color, rgba, kNone, kFullUv, Sampling::Nearest);
}

void FrameList::DrawPicture(const Picture& picture, Rect dst, Color tint, const Mat4& transform, Rect uv,
                            Sampling sampling) {
    const Rgba8 rgba = ToRgba8(tint);
    if (picture.Empty() || dst.width == 0 || dst.height == 0 || rgba.a == 0) return;
    AddQuad(dst, transform, tint, rgba, SlotFor(picture).slot, uv, sampling);
}

// ---------------------------------------------------------------- the draws

void FrameList::FlushMeshes() {
    if (pending_.empty()) return;
    // Opaque meshes come out the same in any order, so they are gathered by shape and state;
    // blended ones follow in the order they were drawn.
    // Sized with the list of meshes, so a frame that draws more of them than any before it
    // does not allocate here.
    if (order_.capacity() < pending_.capacity()) order_.reserve(pending_.capacity());
    order_.resize(pending_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = uint32_t(i);
    // Sorts indices, so the large `Pending` records stay in place. The final comparison by index
    // makes the order total, which `std::sort` needs because it is not stable. With opaque mesh 2,
    // blended mesh 0, opaque mesh 1 and opaque mesh 2 pending in otherwise equal state, the order
    // becomes 2, 0, 3, 1 and mesh 2 is drawn once with two instances.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const Pending &x = pending_[a], &y = pending_[b];
        if (x.pipeline.blended != y.pipeline.blended) return !x.pipeline.blended;
        if (!x.pipeline.blended) {
            auto rank = [](const Pending& k) {
                const Pipeline& p = k.pipeline;
                return std::make_tuple(k.mesh, k.picture, p.lit, p.fogged, p.cull, p.depthTest, p.depthWrite);
            };
            if (rank(x) != rank(y)) return rank(x) < rank(y);
        }
        return a < b;
    });
    for (uint32_t i : order_) {
        const Pending& p = pending_[i];
        instances_.push_back(p.instance);
        Draw* last = draws_.empty() ? nullptr : &draws_.back();
        // Only the last draw can grow, since its instances must stay contiguous from `first`.
        // Blended neighbours merge too when mesh, picture and state match, which keeps their
        // order.
        if (last && last->kind == DrawKind::Meshes && last->mesh == p.mesh && last->picture == p.picture &&
            last->pipeline == p.pipeline) {
            ++last->count;
            continue;
        }
        Draw& d = draws_.emplace_back();
        d.kind = DrawKind::Meshes;
        d.mesh = p.mesh;
        d.picture = p.picture;
        d.pipeline = p.pipeline;
        d.first = uint32_t(instances_.size() - 1);
        d.count = 1;
    }
    meshesDrawn_ += int(pending_.size());
    pending_.clear();
}

// Only the last draw is extended, as adding to an older batch would change the drawing order. The
// reference is valid until `draws_` next grows.
FrameList::Draw& FrameList::BatchFor(bool depthTest) {
    if (!draws_.empty() && draws_.back().kind == DrawKind::Batch && draws_.back().depthTest == depthTest)
        return draws_.back();
    Draw& d = draws_.emplace_back();
    d.kind = DrawKind::Batch;
    d.depthTest = depthTest;
    d.first = uint32_t(indices_.size());
    return d;
}

// Finds or assigns the unit for a picture within the current batch. The wrap is part of the key,
// so a picture used both clamped and repeating takes two units.
uint8_t FrameList::UnitFor(bool depthTest, uint32_t picture, Wrap wrap, Draw*& batch) {
    batch = &BatchFor(depthTest);
    for (int u = 0; u < batch->units; ++u)
        if (batch->pictures[u] == picture && batch->wraps[u] == wrap) return uint8_t(u);
    if (batch->units == kBatchUnits) {
        // Every unit is taken: a new batch goes on from here.
        Draw& d = draws_.emplace_back();
        d.kind = DrawKind::Batch;
        d.depthTest = depthTest;
        d.first = uint32_t(indices_.size());
        // The caller's pointer must move to the new batch: its indices belong there, and the
        // append may have relocated `draws_`.
        batch = &d;
    }
    batch->pictures[batch->units] = picture;
    batch->wraps[batch->units] = wrap;
    return uint8_t(batch->units++);
}

void FrameList::AddQuad(Rect rect, const Mat4& m, Color tint, Rgba8 color, uint32_t picture, Rect uv,
                        Sampling sampling) {
    Item& item = items_.emplace_back();
    item.kind = ItemKind::Quad;
    item.picture = picture;
    item.color = tint;
    item.transform = m;
    item.rect = rect;
    item.uv = uv;
    item.sampling = sampling;

    // This has to precede the choice of batch, because flushing can append draws and leave an
    // earlier batch pointer stale.
    FlushMeshes();
    const BatchMode mode = picture == kNone ? kUntextured : ModeOf(sampling);
    Draw* batch = nullptr;
    // A filled quad needs no unit, so it can join a batch whose units are all taken.
    const uint8_t unit = mode == kUntextured ? 0 : UnitFor(false, picture, Wrap::Clamp, batch);
    if (!batch) batch = &BatchFor(false);
    // The corners in pixels, then into clip space (rows down to y up).
    Vec2 corners[4];
    QuadCorners(rect, m, corners);
    const float sx = 2.0f / float(width_), sy = 2.0f / float(height_);
    // `v0` is the top row and `v1` the bottom one. The bottom quarter of a picture, `uv.y` 0 and
    // height 0.25, gives v1 = 1 and v0 = 0.75.
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = FlipV(uv.y) - uv.height, v1 = FlipV(uv.y);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const uint32_t base = uint32_t(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        BatchVertex& b = vertices_.emplace_back();
        // In an 800 x 600 frame, pixel (400, 150) becomes x = 400 * 2/800 - 1 = 0 and y = 1 - 150
        // * 2/600 = 0.5.
        b.position[0] = corners[i].x * sx - 1, b.position[1] = 1 - corners[i].y * sy, b.position[2] = 0,
        b.position[3] = 1;
        b.uv[0] = us[i], b.uv[1] = vs[i];
        b.color[0] = color.r, b.color[1] = color.g, b.color[2] = color.b, b.color[3] = color.a;
        b.sampler[0] = unit, b.sampler[1] = mode;
        b.pad[0] = b.pad[1] = 0;
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batch->count += 6;
}

void FrameList::AddBatchMesh(const Mesh& mesh, const Mat4& mvp, Color tint, uint32_t picture, Sampling sampling,
                             bool depthTest) {
    FlushMeshes();
    Draw* batch = nullptr;
    const uint8_t unit = UnitFor(depthTest, picture, Wrap::Repeat, batch);
    const uint8_t mode = ModeOf(sampling);
    const size_t count = mesh.VertexCount();
    const uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < count; ++i) {
        Vec3 p = mesh.positions[i];
        // The position keeps its w undivided, so clipping and perspective-correct interpolation
        // still work on the batched triangles.
        Vec4 clip = mvp * Vec4{p.x, p.y, p.z, 1};
        Color c = tint;
        if (mesh.colors.size() == count)
            c = {c.r * mesh.colors[i].r, c.g * mesh.colors[i].g, c.b * mesh.colors[i].b, c.a * mesh.colors[i].a};
        Vec2 uv = mesh.uvs.size() == count ? mesh.uvs[i] : Vec2{};
        Rgba8 rgba = ToRgba8(c);
        BatchVertex& b = vertices_.emplace_back();
        b.position[0] = clip.x, b.position[1] = clip.y, b.position[2] = clip.z, b.position[3] = clip.w;
        b.uv[0] = uv.x, b.uv[1] = FlipV(uv.y);
        b.color[0] = rgba.r, b.color[1] = rgba.g, b.color[2] = rgba.b, b.color[3] = rgba.a;
        b.sampler[0] = unit, b.sampler[1] = mode;
        b.pad[0] = b.pad[1] = 0;
    }
    // The count grows per triangle because those with bad indices are dropped. `batch` stays valid
    // here, as nothing is appended to `draws_` after `UnitFor`.
    ForEachTriangle(mesh, [&](uint32_t a, uint32_t b, uint32_t c) {
        indices_.insert(indices_.end(), {base + a, base + b, base + c});
        batch->count += 3;
    });
}

}  // namespace rt
