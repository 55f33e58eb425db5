// The GL device on every screen at 1920 x 1080: the CPU time to submit one frame (the scene
// walked, the frame recorded, its buffers sent and its draws issued, without waiting for the
// GPU), with the draw calls, state changes and allocations of a steady frame; then, for
// information, the whole frame with the GPU's work (Mesa's llvmpipe here, so on the CPU), and
// the software frame at the same size beside it. A few screens' whole GPU frames at each
// quality level, with multisampling and without, show what the levels cost, and a few levels'
// frames with the sun's shadow map and without it what that costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchScenes.h"
#include "app/HeadlessGpu.h"
#include "engine/draw/Renderer.h"
#include "engine/services/Quality.h"

long AllocationCount();  // counted by the benchmark program's operator new

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// One context for the whole run.
app::HeadlessGpu* Gpu() {
    static app::HeadlessGpu* gpu = [] {
        auto* g = new app::HeadlessGpu;
        std::string error;
        if (!g->Open(error)) {
            std::fprintf(stderr, "no headless GL: %s\n", error.c_str());
            delete g;
            return static_cast<app::HeadlessGpu*>(nullptr);
        }
        return g;
    }();
    return gpu;
}

// `level`: the quality level; `multisampled`: false holds the device to one sample per pixel;
// `sunShadow`: false holds off the sun's shadow map (drawn at level 5).
void BM_GpuSubmit(benchmark::State& state, std::string scene, bool waitForGpu, int level, bool multisampled,
                  bool sunShadow) {
    app::HeadlessGpu* gpu = Gpu();
    auto e = gpu ? OpenScene(scene, kWidth, kHeight) : nullptr;
    if (!e) {
        state.SkipWithError(gpu ? "cannot open the scene" : "no headless GL");
        return;
    }
    e->Get<rt::Quality>()->SetLevel(level);
    auto* renderer = e->Get<rt::Renderer>();
    rt::GlDevice& device = gpu->device();
    device.LimitSamples(multisampled ? 0 : 1);
    renderer->SetSunShadow(sunShadow);
    renderer->SetDevice(&device);
    renderer->DrawFrame(1);  // uploads the meshes, pictures and glyphs
    device.Finish();
    long before = AllocationCount();
    for (auto _ : state) {
        renderer->DrawFrame(1);
        if (waitForGpu) {
            device.Finish();
        } else {
            state.PauseTiming();
            device.Finish();
            state.ResumeTiming();
        }
    }
    const double allocations = double(AllocationCount() - before);  // before the counters take theirs
    const rt::Device::Stats& s = device.lastStats();
    const rt::FrameList& list = renderer->frameList();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draw_calls"] = s.shadowDrawCalls;
    state.counters["state_changes"] = s.stateChanges;
    state.counters["meshes"] = list.meshesDrawn();
    state.counters["culled"] = list.culled();
    state.counters["uploads"] = s.uploads;
    state.counters["allocs_per_frame"] = allocations / double(state.iterations());
    state.counters["samples"] = device.samples();
    renderer->SetDevice(nullptr);
    device.LimitSamples(0);
}

void BM_SoftwareFrame(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene, kWidth, kHeight);
    if (!e) {
        state.SkipWithError("cannot open the scene");
        return;
    }
    e->Get<rt::Quality>()->SetLevel(5);
    auto* r = e->Get<rt::Renderer>();
    r->DrawFrame(1);
    long before = AllocationCount();
    for (auto _ : state) r->DrawFrame(1);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}

const bool kRegistered = [] {
    for (const std::string& s : SceneNames()) {
        benchmark::RegisterBenchmark(("BM_GpuSubmit1080/" + s).c_str(), BM_GpuSubmit, s, false, 5, true, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_GpuFrame1080/" + s).c_str(), BM_GpuSubmit, s, true, 5, true, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SoftwareFrame1080/" + s).c_str(), BM_SoftwareFrame, s)
            ->Unit(benchmark::kMillisecond);
    }
    struct Level {
        int level;
        bool multisampled;
    };
    for (const char* s : {"MainMenu", "Level2", "Level7", "Level9", "PictureGame"})
        for (Level l : {Level{0, false}, Level{2, false}, Level{2, true}, Level{5, false}, Level{5, true}})
            benchmark::RegisterBenchmark(("BM_GpuLevel1080/" + std::string(s) + "/level:" + std::to_string(l.level) +
                                          "/msaa:" + std::to_string(int(l.multisampled)))
                                             .c_str(),
                                         BM_GpuSubmit, std::string(s), true, l.level, l.multisampled, true)
                ->Unit(benchmark::kMillisecond);
    // What the sun's shadow map costs a whole high-level frame: the same frame without it and
    // with it.
    for (const char* s : {"Level2", "Level7", "Level9"})
        for (bool sun : {false, true})
            benchmark::RegisterBenchmark(
                ("BM_GpuSunShadow1080/" + std::string(s) + "/sun:" + std::to_string(int(sun))).c_str(), BM_GpuSubmit,
                std::string(s), true, 5, true, sun)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
