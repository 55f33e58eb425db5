// Whole scenes of the game: loading each one, a simulated level frame headless, and one
// 960 x 540 software frame of each screen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "engine/core/Engine.h"
#include "engine/services/Quality.h"
#include "engine/core/Registry.h"
#include "engine/draw/Renderer.h"

long AllocationCount();  // counted by the benchmark program's operator new

namespace {

void BM_LoadScene(benchmark::State& state, std::string scene) {
    rt::Engine e(GameConfig());
    std::string err;
    e.LoadSceneList(err);
    for (auto _ : state) {
        if (!e.LoadSceneNow(scene, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        e.RunFrame(0.0f);  // creations and scene starts
    }
}

// Frames of game time simulated per second of computer time, scripts and physics, no drawing.
void BM_SimulateFrames(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) {
        state.SkipWithError("cannot open the scene");
        return;
    }
    long before = AllocationCount();
    for (auto _ : state) e->RunFrame(1.0f / 60);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}

// One software frame of the screen at 960 x 540, at the best quality.
void BM_DrawFrame(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) {
        state.SkipWithError("cannot open the scene");
        return;
    }
    e->Get<rt::Quality>()->SetLevel(5);
    auto* r = e->Get<rt::Renderer>();
    for (auto _ : state) r->DrawFrame(1);
}

const bool kRegistered = [] {
    for (const std::string& s : SceneNames()) {
        benchmark::RegisterBenchmark(("BM_LoadScene/" + s).c_str(), BM_LoadScene, s)->Unit(benchmark::kMillisecond);
        // Ten seconds of play: long enough to measure, short enough that the run is still going.
        benchmark::RegisterBenchmark(("BM_SimulateFrame/" + s).c_str(), BM_SimulateFrames, s)->Unit(benchmark::kMicrosecond)->Iterations(600);
        benchmark::RegisterBenchmark(("BM_DrawFrame/" + s).c_str(), BM_DrawFrame, s)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
