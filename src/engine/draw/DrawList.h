#pragma once
// One frame's drawing calls, kept and then drawn with the target's rows split into bands over a
// few threads. Meshes are kept as the calls and projected when the list is drawn: the meshes
// are shared out in runs over the threads, each run projected once by one thread's rasterizer
// into triangles of its own. Each band then has its own rasterizer (and texel cache), draws
// every call in the order given, the triangles of each mesh in their order, and touches only
// its own rows, so the frame comes out byte for byte as if one rasterizer had drawn it, whatever
// the number of threads. The threads start on the first Draw and wait between frames; the kept
// calls, the runs, the bands and their scratch are reused, so a steady frame allocates nothing.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/draw/Raster.h"

namespace rt {

class DrawList final {
public:
    // `threads` 0: as many as the machine has cores, at most kMaxThreads.
    explicit DrawList(int threads = 0);
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    static constexpr int kMaxThreads = 8;
    using BandMask = uint32_t;  // a bit for each band
    static constexpr int kMaxBands = 8 * sizeof(BandMask);

    // Forgets the calls kept (and a clear asked for).
    void Clear();
    // The next Draw first clears its target to `color` and its depth to the far plane, each
    // band its own rows.
    void ClearFirst(Color color) {
        clearFirst_ = true;
        clearColor_ = color;
    }
    // The light the meshes are lit and fogged by when they are drawn.
    void SetLight(const DirectionalLight& light) { light_ = light; }
    // A mesh, drawn as Rasterizer::DrawMesh draws it; a quad. The meshes, their bounds and the
    // pictures must stay as they are until Draw; the rest is copied.
    void AddMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint, const MeshOptions& options);
    void AddQuad(const Picture* picture, Rect rect, Color color, const Mat4& transform, Rect uv, Sampling sampling);
    size_t Size() const { return calls_.size(); }

    // Draws the kept calls into `target`, then forgets them.
    void Draw(Framebuffer& target);

    int Threads() const { return threads_; }
    // 0: the default above.
    void SetThreads(int threads);

private:
    struct Call {
        bool mesh;  // a mesh, or else a quad
        // The mesh: what DrawMesh is given, then the options it draws the triangles with, where
        // they are, [first, end) of the list's triangles, and the bands they reach (a bit each).
        const Mesh* shape;
        Mat4 model, viewProj;
        MeshOptions options, drawn;
        size_t first, end;
        BandMask bands;
        // The quad.
        const Picture* picture;  // none: filled with the colour
        Rect rect, uv;
        Mat4 transform;
        Color color;
        Sampling sampling;
    };
    struct Triangle {
        float area2;
        Rasterizer::ScreenVertex v[3];
    };
    // A run of the calls, [firstCall, endCall), whose meshes one thread projects into the
    // triangles [offset, offset + room) of the list (`count` of them, or more when they did not
    // fit: the run is then projected again where they do).
    struct Run final : TriangleSink {
        void BeginMesh(const MeshOptions& options) override;
        void AddTriangle(const Rasterizer::ScreenVertex& a, const Rasterizer::ScreenVertex& b,
                         const Rasterizer::ScreenVertex& c, float area2) override;
        DrawList* list = nullptr;
        size_t firstCall = 0, endCall = 0;
        size_t offset = 0, room = 0, count = 0;
        Call* call = nullptr;  // the one being projected
    };
    struct Band {
        explicit Band(Framebuffer& target) : raster(target) { raster.SetTexelCache(&cache); }
        Rasterizer raster;
        TexelCache cache;
        int rowBegin = 0, rowEnd = 0;
        BandMask bit = 0;  // its bit in the triangles' and calls' bands
    };
    enum class Phase { Project, Bands };
    // The bands a triangle with corners from row `top` to row `bottom` reaches.
    BandMask BandsReached(float top, float bottom) const;
    void SetBands(Framebuffer& target, int threads);
    void ProjectMeshes(Framebuffer& target, int threads);
    void ProjectRun(Run& run, Rasterizer& projector);
    void DrawBand(Band& band) const;
    void RunTask(Phase phase, int task, int thread);
    // Runs tasks [0, count) of `phase`, on the workers and the calling thread.
    void RunTasks(Phase phase, int count);
    void StartThreads();
    void StopThreads();
    void Work(int thread);

    int threads_ = 1;
    DirectionalLight light_;
    bool clearFirst_ = false;
    Color clearColor_;
    std::vector<Call> calls_;
    size_t meshCalls_ = 0, meshCost_ = 0, largestMesh_ = 0;  // of the calls kept
    std::vector<Run> runs_;
    // The projected triangles of every run, kept between frames (sized to the most a frame has
    // needed, never shrunk).
    std::vector<Triangle> triangles_;
    std::vector<BandMask> reach_;                          // the bands each triangle reaches, a bit each
    std::vector<std::unique_ptr<Rasterizer>> projectors_;  // one per thread
    std::vector<std::unique_ptr<Band>> bands_;
    size_t bandCount_ = 0;              // of this Draw
    int bandRows_[kMaxBands + 1] = {};  // band k draws rows [bandRows_[k], bandRows_[k + 1])
    std::vector<uint8_t> rowBand_;      // the band of each row

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    unsigned long round_ = 0;  // counts the tasks handed to the workers
    int busy_ = 0;             // workers still on this round
    Phase phase_ = Phase::Bands;
    int taskCount_ = 0, nextTask_ = 0;  // the tasks of this round and the next to take, under the mutex
    bool stop_ = false;
};

}  // namespace rt
