#include "engine/draw/DrawList.h"

#include <algorithm>
#include <system_error>

namespace rt {

namespace {
// More bands than threads, so a thread that finishes a light band takes another.
constexpr int kBandsPerThread = 2;

int DefaultThreads() {
#ifdef __EMSCRIPTEN__
    return 1;  // the web build has no threads
#else
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(DrawList::kMaxThreads)));
#endif
}
}  // namespace

DrawList::DrawList(int threads) { SetThreads(threads); }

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
    triangles_.clear();
    reach_.clear();
}

void DrawList::BeginMesh(const MeshOptions& options) {
    Call& c = calls_.emplace_back();
    c.mesh = true;
    c.first = c.end = triangles_.size();
    c.options = options;
    c.options.bounds = nullptr;
    // The bands read the texture's version at once; it is worked out here, before they start.
    if (options.texture) options.texture->Version();
}

void DrawList::AddTriangle(const Rasterizer::ScreenVertex& a, const Rasterizer::ScreenVertex& b,
                           const Rasterizer::ScreenVertex& c, float area2) {
    if (calls_.empty() || !calls_.back().mesh) return;
    triangles_.push_back({area2, {a, b, c}});
    reach_.push_back({std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y})});
    calls_.back().end = triangles_.size();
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

void DrawList::DrawBand(Band& band) const {
    Rasterizer& r = band.raster;
    const std::vector<uint32_t>& mine = band.triangles;
    size_t next = 0;
    for (const Call& c : calls_) {
        if (c.mesh) {
            for (; next < mine.size() && mine[next] < c.end; ++next) {
                const Triangle& t = triangles_[mine[next]];
                r.DrawProjectedTriangle(t.v[0], t.v[1], t.v[2], t.area2, c.options);
            }
        } else if (c.picture) {
            r.DrawPicture(*c.picture, c.rect, c.color, c.transform, c.uv, c.sampling);
        } else {
            r.FillRect(c.rect, c.color, c.transform);
        }
    }
}

void DrawList::StartThreads() {
    workers_.reserve(size_t(threads_ - 1));
    try {
        while (int(workers_.size()) < threads_ - 1) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the frame comes out the same, only slower.
    }
}

void DrawList::Work() {
    unsigned long seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        while (nextBand_ < int(bands_.size())) {
            Band& band = *bands_[size_t(nextBand_++)];
            lock.unlock();
            DrawBand(band);
            lock.lock();
        }
        if (--busy_ == 0) done_.notify_one();
    }
}

void DrawList::DrawBands() {
    std::unique_lock lock(mutex_);
    nextBand_ = 0;
    busy_ = int(workers_.size());
    ++round_;
    wake_.notify_all();
    while (nextBand_ < int(bands_.size())) {
        Band& band = *bands_[size_t(nextBand_++)];
        lock.unlock();
        DrawBand(band);
        lock.lock();
    }
    done_.wait(lock, [&] { return busy_ == 0; });
}

void DrawList::Draw(Framebuffer& target) {
    int height = target.Height();
    if (calls_.empty() || height == 0 || target.Width() == 0) {
        Clear();
        return;
    }
    if (threads_ > 1 && workers_.empty()) StartThreads();
    int threads = int(workers_.size()) + 1;
    size_t count = size_t(std::min(threads == 1 ? 1 : threads * kBandsPerThread, height));
    while (bands_.size() < count) bands_.push_back(std::make_unique<Band>(target));
    bands_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Band& b = *bands_[i];
        b.rowBegin = int(size_t(height) * i / count);
        b.rowEnd = int(size_t(height) * (i + 1) / count);
        b.raster.SetTarget(target);
        b.cache.Reserve(size_t(target.Width()) * size_t(b.rowEnd - b.rowBegin));
        b.raster.HoldRows(b.rowBegin, b.rowEnd);
        b.triangles.clear();
        // A band holds at most every triangle: sized with the list, it never grows mid-frame.
        if (b.triangles.capacity() < reach_.capacity()) b.triangles.reserve(reach_.capacity());
    }
    // Each triangle goes to the bands it reaches: a pixel row is covered through its centre, so
    // the rows its corners span, give or take one.
    for (size_t i = 0; i < reach_.size(); ++i) {
        const float top = reach_[i].top - 1, bottom = reach_[i].bottom + 1;
        for (size_t k = 0; k < count; ++k) {
            Band& b = *bands_[k];
            if (float(b.rowBegin) > bottom) break;
            if (float(b.rowEnd) >= top) b.triangles.push_back(uint32_t(i));
        }
    }
    if (count == 1)
        DrawBand(*bands_[0]);
    else
        DrawBands();
    for (auto& b : bands_) b->raster.ReleaseRows();
    Clear();
}

}  // namespace rt
