// Whole scenes of the game: loading each one, a simulated level frame headless, one software
// frame of each screen at 960 x 540 and 1920 x 1080, and a whole steady frame with drawing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchScenes.h"
#include "engine/core/Engine.h"
#include "engine/services/Quality.h"
#include "engine/core/Registry.h"
#include "engine/draw/Render.h"
#include "engine/draw/Renderer.h"
#include "engine/physics/Physics.h"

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

// Runs `step` for each iteration and counts the allocations it makes.
template <class Step> void MeasureSteps(benchmark::State& state, Step&& step) {
    long before = AllocationCount();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}

// Frames of game time simulated per second of computer time, scripts and physics, no drawing.
void BM_SimulateFrames(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) return state.SkipWithError("cannot open the scene");
    MeasureSteps(state, [&] { e->RunFrame(1.0f / 60); });
    state.SetItemsProcessed(state.iterations());
}

// One software frame of the screen at 960 x 540 (factor 1) or 1920 x 1080 (factor 2), at the
// best quality, on the renderer's threads (0: the default) and allocating nothing when steady.
void BM_DrawFrame(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) return state.SkipWithError("cannot open the scene");
    e->Get<rt::Quality>()->SetLevel(5);
    auto* r = e->Get<rt::Renderer>();
    r->SetDrawThreads(int(state.range(1)));
    int factor = int(state.range(0));
    for (int i = 0; i < 3; ++i) r->DrawFrame(factor);  // scratch, caches and threads ready
    MeasureSteps(state, [&] { r->DrawFrame(factor); });
}

// One software frame of a level at 960 x 540 at the lowest quality level (the scene drawn at
// half size) or the highest, with its fog and blob shadows (looks 1) or without either (looks
// 0): what they cost the slowest device.
void BM_SoftwareLooks(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) return state.SkipWithError("cannot open the scene");
    e->Get<rt::Quality>()->SetLevel(int(state.range(0)));
    auto* r = e->Get<rt::Renderer>();
    if (state.range(1) == 0) {
        rt::DirectionalLight light = r->light();
        light.fogStart = light.fogEnd = 0;
        r->SetLight(light);
        for (rt::BlobShadow* b : e->FindObjectsOfType<rt::BlobShadow>(true)) b->SetEnabled(false);
    }
    for (int i = 0; i < 3; ++i) r->DrawFrame(1);
    MeasureSteps(state, [&] { r->DrawFrame(1); });
}

// A whole steady frame as the window build runs it: scripts, physics, the GUI pass and drawing,
// set up as test_steady counts it: the runner meets no obstacle or pit (a run's end is no
// steady frame), and ten seconds first, so every look a scene cycles through was shown once.
void BM_SteadyFrame(benchmark::State& state, std::string scene) {
    auto e = OpenScene(scene);
    if (!e) return state.SkipWithError("cannot open the scene");
    if (const rt::ClassInfoBase* hazard = rt::ClassInfoBase::Find("PlayerFallenScript"))
        for (rt::Component* c : e->FindObjectsOfType<rt::Component>())
            if (&c->Class() == hazard) c->object()->SetActive(false);
    e->Get<rt::Quality>()->SetLevel(5);
    e->Get<rt::Renderer>()->SetDrawEveryFrame(true);
    for (int i = 0; i < 600; ++i) e->RunFrame(1.0f / 60);
    MeasureSteps(state, [&] { e->RunFrame(1.0f / 60); });
}

// A driving frame of Level 10 (scripts and physics) with extra never-moved static boxes set
// out in a grid away from the road: what they add is what a static collider costs a frame.
void BM_StaticColliders(benchmark::State& state) {
    auto e = OpenScene("Level10");
    if (!e) return state.SkipWithError("cannot open the scene");
    for (int i = 0; i < int(state.range(0)); ++i) {
        rt::SceneObject* box = e->CreateObject("ExtraBox");
        box->SetLocalPosition({-500.0f - float(i % 32) * 4.0f, 0.5f, float(i / 32) * 4.0f});
        box->AddComponent<rt::BoxCollider>();
    }
    for (int i = 0; i < 30; ++i) e->RunFrame(1.0f / 60);  // the boxes join the world
    MeasureSteps(state, [&] { e->RunFrame(1.0f / 60); });
}
BENCHMARK(BM_StaticColliders)
    ->ArgName("extra_boxes")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

const bool kRegistered = [] {
    for (const std::string& s : SceneNames()) {
        benchmark::RegisterBenchmark(("BM_LoadScene/" + s).c_str(), BM_LoadScene, s)->Unit(benchmark::kMillisecond);
        // Ten seconds of play: long enough to measure, short enough that the run is still going.
        benchmark::RegisterBenchmark(("BM_SimulateFrame/" + s).c_str(), BM_SimulateFrames, s)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(600);
        auto* draw = benchmark::RegisterBenchmark(("BM_DrawFrame/" + s).c_str(), BM_DrawFrame, s)
                         ->ArgNames({"factor", "threads"})
                         ->Args({1, 1})
                         ->Args({1, 0})
                         ->Args({2, 0})
                         ->Unit(benchmark::kMillisecond)
                         ->UseRealTime();
        // The busiest levels also with the drawing on two threads, and on one at the larger
        // size: what they cost where other work takes the cores (and the web build's one).
        if (s == "Level5" || s == "Level8" || s == "Level9") draw->Args({1, 2})->Args({2, 1})->Args({2, 2});
        benchmark::RegisterBenchmark(("BM_SteadyFrame/" + s).c_str(), BM_SteadyFrame, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(120);
    }
    for (const char* s : {"Level2", "Level7", "Level9"})
        benchmark::RegisterBenchmark(("BM_SoftwareLooks/" + std::string(s)).c_str(), BM_SoftwareLooks, std::string(s))
            ->ArgNames({"level", "looks"})
            ->ArgsProduct({{0, 5}, {0, 1}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
