#pragma once
// One frame's drawing calls, kept and then drawn with the target's rows split into bands over a
// few threads. Meshes are kept as the triangles a rasterizer projected into it (the vertex
// work is done once), quads as the calls. Each band has its own rasterizer (and texel cache),
// draws everything in the order given and touches only its own rows, so the frame comes out
// byte for byte as if one rasterizer had drawn it, whatever the number of threads. The threads start on the first Draw and wait
// between frames; the kept calls, the bands and their scratch are reused, so a steady frame
// allocates nothing.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/draw/Raster.h"

namespace rt {

class DrawList final : public TriangleSink {
public:
    // `threads` 0: as many as the machine has cores, at most kMaxThreads.
    explicit DrawList(int threads = 0);
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    static constexpr int kMaxThreads = 4;

    // Forgets the calls kept.
    void Clear();
    // A mesh's options and then its projected triangles, from a rasterizer projecting into this
    // list (Rasterizer::ProjectInto); a quad. The pictures must stay as they are until Draw; the
    // rest is copied.
    void BeginMesh(const MeshOptions& options) override;
    void AddTriangle(const Rasterizer::ScreenVertex& a, const Rasterizer::ScreenVertex& b,
                     const Rasterizer::ScreenVertex& c, float area2) override;
    void AddQuad(const Picture* picture, Rect rect, Color color, const Mat4& transform, Rect uv, Sampling sampling);
    size_t Size() const { return calls_.size(); }

    // Draws the kept calls into `target`, then forgets them.
    void Draw(Framebuffer& target);

    int Threads() const { return threads_; }
    // 0: the default above.
    void SetThreads(int threads);

private:
    struct Call {
        bool mesh;  // the triangles [first, end) with `options`, or else a quad
        size_t first, end;
        MeshOptions options;
        const Picture* picture;  // the quad's picture (none: filled with the colour)
        Rect rect, uv;
        Mat4 transform;
        Color color;
        Sampling sampling;
    };
    struct Triangle {
        float area2;
        Rasterizer::ScreenVertex v[3];
    };
    struct Reach {
        float top, bottom;  // the rows a triangle can reach
    };
    struct Band {
        explicit Band(Framebuffer& target) : raster(target) { raster.SetTexelCache(&cache); }
        Rasterizer raster;
        TexelCache cache;
        int rowBegin = 0, rowEnd = 0;
        std::vector<uint32_t> triangles;  // the ones reaching its rows, in order
    };
    void DrawBand(Band& band) const;
    void StartThreads();
    void StopThreads();
    void Work();
    void DrawBands();

    int threads_ = 1;
    std::vector<Call> calls_;
    std::vector<Triangle> triangles_;
    std::vector<Reach> reach_;  // of each triangle
    std::vector<std::unique_ptr<Band>> bands_;

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    unsigned long round_ = 0;  // counts the frames handed to the workers
    int busy_ = 0;             // workers still on this round
    int nextBand_ = 0;         // the next band to take, under the mutex
    bool stop_ = false;
};

}  // namespace rt
