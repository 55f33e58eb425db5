#include "engine/draw/DrawList.h"

#include <algorithm>
#include <system_error>

namespace rt {

namespace {
// More bands than threads, so a thread that finishes a light band takes another; the same for
// the runs of meshes projected.
constexpr int kBandsPerThread = 4;
static_assert(DrawList::kMaxThreads * kBandsPerThread <= DrawList::kMaxBands);
constexpr int kRunsPerThread = 4;
// A band's rows of colour and depth fit in about this much, so a band draws in the processor's
// own cache whatever the number of threads (one thread draws the bands one after another).
constexpr size_t kBandBytes = size_t(256) << 10;

// What projecting a mesh costs, about: its vertices and its triangles.
size_t ProjectionCost(const Mesh& mesh) { return mesh.positions.size() + mesh.indices.size() / 3 + 1; }

int DefaultThreads() {
#ifdef __EMSCRIPTEN__
    return 1;  // the web build has no threads
#else
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(DrawList::kMaxThreads)));
#endif
}
}  // namespace

DrawList::DrawList(int threads) {
    runs_.reserve(size_t(kMaxThreads) * size_t(kRunsPerThread));
    SetThreads(threads);
}

DrawList::~DrawList() { StopThreads(); }

void DrawList::SetThreads(int threads) {
    StopThreads();
    threads_ = threads > 0 ? std::min(threads, kMaxThreads) : DefaultThreads();
}

void DrawList::StopThreads() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    stop_ = false;
}

void DrawList::Clear() {
    calls_.clear();
    meshCalls_ = meshCost_ = largestMesh_ = 0;
    runs_.clear();
    clearFirst_ = false;
}

void DrawList::AddMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                       const MeshOptions& options) {
    Call& c = calls_.emplace_back();
    c.mesh = true;
    c.shape = &mesh;
    c.model = model;
    c.viewProj = viewProj;
    c.color = tint;
    c.options = options;
    c.first = c.end = 0;
    c.bands = 0;
    ++meshCalls_;
    meshCost_ += ProjectionCost(mesh);
    largestMesh_ = std::max(largestMesh_, mesh.positions.size());
    // The threads read the texture's version at once; it is worked out here, before they start.
    if (options.texture) options.texture->Version();
}

void DrawList::AddQuad(const Picture* picture, Rect rect, Color color, const Mat4& transform, Rect uv,
                       Sampling sampling) {
    Call& c = calls_.emplace_back();
    c.mesh = false;
    c.picture = picture;
    c.transform = transform;
    c.color = color;
    c.rect = rect;
    c.uv = uv;
    c.sampling = sampling;
    if (picture) picture->Version();
}

void DrawList::Run::BeginMesh(const MeshOptions& options) {
    call->drawn = options;
    call->drawn.bounds = nullptr;
    call->first = call->end = offset + count;
    call->bands = 0;
}

void DrawList::Run::AddTriangle(const Rasterizer::ScreenVertex& a, const Rasterizer::ScreenVertex& b,
                                const Rasterizer::ScreenVertex& c, float area2) {
    if (count < room) {
        list->triangles_[offset + count] = {area2, {a, b, c}};
        const BandMask bands = list->BandsReached(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}));
        list->reach_[offset + count] = bands;
        call->bands |= bands;
    }
    ++count;
    call->end = offset + count;
}

void DrawList::ProjectRun(Run& run, Rasterizer& projector) {
    run.count = 0;
    projector.ProjectInto(&run);
    for (size_t i = run.firstCall; i < run.endCall; ++i) {
        Call& c = calls_[i];
        if (!c.mesh) continue;
        run.call = &c;
        projector.DrawMesh(*c.shape, c.model, c.viewProj, c.color, c.options);
    }
    run.call = nullptr;
    projector.ProjectInto(nullptr);
}

void DrawList::ProjectMeshes(Framebuffer& target, int threads) {
    // Runs of about the same cost, in the calls' order, each with room for a triangle per
    // triangle of its meshes (and a few more): most give one or none (a back face), those cut
    // by the near or far plane a few. The room of all runs together depends only on the meshes,
    // not on where the runs split.
    const size_t runCount = std::min(meshCalls_, size_t(threads == 1 ? 1 : threads * kRunsPerThread));
    runs_.resize(runCount);
    size_t call = 0, cost = 0, offset = 0;
    for (size_t k = 0; k < runCount; ++k) {
        Run& run = runs_[k];
        run.list = this;
        run.firstCall = call;
        const size_t until = meshCost_ * (k + 1) / runCount;
        size_t triangles = 0;
        for (; call < calls_.size() && (k + 1 == runCount || cost < until); ++call) {
            const Call& c = calls_[call];
            if (!c.mesh) continue;
            cost += ProjectionCost(*c.shape);
            triangles += c.shape->TriangleCount() + 2;
        }
        run.endCall = call;
        run.offset = offset;
        run.room = triangles;
        offset += triangles;
    }
    if (triangles_.size() < offset) {
        triangles_.resize(offset);
        reach_.resize(offset);
    }
    while (projectors_.size() < size_t(threads)) projectors_.push_back(std::make_unique<Rasterizer>(target));
    for (int t = 0; t < threads; ++t) {
        Rasterizer& p = *projectors_[size_t(t)];
        p.SetTarget(target);
        p.SetLight(light_);
        p.ReserveVertices(largestMesh_);  // whichever meshes it takes, it does not grow mid-frame
        p.HoldRows(0, target.Height());
    }
    RunTasks(Phase::Project, int(runCount));
    // A run that came to more than its room is projected again after the others, with room
    // for all of it.
    for (Run& run : runs_) {
        if (run.count <= run.room) continue;
        run.offset = offset;
        run.room = run.count;
        offset += run.count;
        if (triangles_.size() < offset) {
            triangles_.resize(offset);
            reach_.resize(offset);
        }
        ProjectRun(run, *projectors_[0]);
    }
    for (int t = 0; t < threads; ++t) projectors_[size_t(t)]->ReleaseRows();
}

DrawList::BandMask DrawList::BandsReached(float top, float bottom) const {
    // A pixel row is covered through its centre, so a triangle reaches the rows its corners
    // span, give or take one: the bands from the first that ends at or below `top` to the last
    // that begins at or above `bottom`, that is from the band of row ceil(top) - 1 to the band
    // of row floor(bottom).
    top -= 1, bottom += 1;
    const int height = bandRows_[bandCount_];
    if (bandCount_ == 0 || !(top <= bottom) || !(bottom >= 0) || !(top <= float(height))) return 0;
    const int above = top <= 0 ? 0 : int(top) + int(float(int(top)) < top);  // ceil(top), at most height
    const int first = above == 0 ? 0 : rowBand_[size_t(above - 1)];
    const int last = rowBand_[size_t(std::min(int(std::min(bottom, float(height))), height - 1))];
    return (BandMask(2) << last) - (BandMask(1) << first);
}

void DrawList::DrawBand(Band& band) const {
    Rasterizer& r = band.raster;
    if (clearFirst_) r.ClearRows(clearColor_);
    for (const Call& c : calls_) {
        if (c.mesh) {
            if (!(c.bands & band.bit)) continue;
            for (size_t i = c.first; i < c.end; ++i) {
                if (!(reach_[i] & band.bit)) continue;
                const Triangle& t = triangles_[i];
                r.DrawProjectedTriangle(t.v[0], t.v[1], t.v[2], t.area2, c.drawn);
            }
        } else if (c.picture) {
            r.DrawPicture(*c.picture, c.rect, c.color, c.transform, c.uv, c.sampling);
        } else {
            r.FillRect(c.rect, c.color, c.transform);
        }
    }
}

void DrawList::RunTask(Phase phase, int task, int thread) {
    if (phase == Phase::Project)
        ProjectRun(runs_[size_t(task)], *projectors_[size_t(thread)]);
    else
        DrawBand(*bands_[size_t(task)]);
}

void DrawList::StartThreads() {
    workers_.reserve(size_t(threads_ - 1));
    try {
        while (int(workers_.size()) < threads_ - 1) {
            const int thread = int(workers_.size()) + 1;  // the calling thread is 0
            workers_.emplace_back([this, thread] { Work(thread); });
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the frame comes out the same, only slower.
    }
}

void DrawList::Work(int thread) {
    unsigned long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        const Phase phase = phase_;
        while (nextTask_ < taskCount_) {
            const int task = nextTask_++;
            lock.unlock();
            RunTask(phase, task, thread);
            lock.lock();
        }
        if (--busy_ == 0) done_.notify_one();
    }
}

void DrawList::RunTasks(Phase phase, int count) {
    if (workers_.empty() || count <= 1) {
        for (int task = 0; task < count; ++task) RunTask(phase, task, 0);
        return;
    }
    std::unique_lock lock(mutex_);
    phase_ = phase;
    taskCount_ = count;
    nextTask_ = 0;
    busy_ = int(workers_.size());
    ++round_;
    wake_.notify_all();
    while (nextTask_ < taskCount_) {
        const int task = nextTask_++;
        lock.unlock();
        RunTask(phase, task, 0);
        lock.lock();
    }
    done_.wait(lock, [&] { return busy_ == 0; });
}

void DrawList::SetBands(Framebuffer& target, int threads) {
    const int height = target.Height();
    const size_t bytes = size_t(target.Width()) * size_t(height) * (sizeof(Rgba8) + sizeof(float));
    const int forCache = int(std::min((bytes + kBandBytes - 1) / kBandBytes, size_t(DrawList::kMaxBands)));
    bandCount_ = size_t(std::min(std::max(threads == 1 ? 1 : threads * kBandsPerThread, forCache), height));
    // Bands are kept when a smaller target needs fewer, so a frame drawn in two sizes (the
    // scene smaller than the screen) allocates none.
    while (bands_.size() < bandCount_) bands_.push_back(std::make_unique<Band>(target));
    for (size_t i = 0; i <= bandCount_; ++i) bandRows_[i] = int(size_t(height) * i / bandCount_);
    if (rowBand_.size() < size_t(height)) rowBand_.resize(size_t(height));
    for (size_t i = 0; i < bandCount_; ++i)
        std::fill(rowBand_.begin() + bandRows_[i], rowBand_.begin() + bandRows_[i + 1], uint8_t(i));
    for (size_t i = 0; i < bandCount_; ++i) {
        Band& b = *bands_[i];
        b.rowBegin = bandRows_[i];
        b.rowEnd = bandRows_[i + 1];
        b.bit = BandMask(1u << i);
        b.raster.SetTarget(target);
        b.cache.Reserve(size_t(target.Width()) * size_t(b.rowEnd - b.rowBegin));
    }
}

void DrawList::Draw(Framebuffer& target) {
    int height = target.Height();
    if (calls_.empty() || height == 0 || target.Width() == 0) {
        if (clearFirst_) target.Clear(clearColor_);
        Clear();
        return;
    }
    if (clearFirst_) target.NoteDepthCleared();  // before the bands take their rows
    if (threads_ > 1 && workers_.empty()) StartThreads();
    int threads = int(workers_.size()) + 1;
    SetBands(target, threads);
    if (meshCalls_ > 0) ProjectMeshes(target, threads);
    for (size_t i = 0; i < bandCount_; ++i) bands_[i]->raster.HoldRows(bands_[i]->rowBegin, bands_[i]->rowEnd);
    RunTasks(Phase::Bands, int(bandCount_));
    for (size_t i = 0; i < bandCount_; ++i) bands_[i]->raster.ReleaseRows();
    Clear();
}

}  // namespace rt
