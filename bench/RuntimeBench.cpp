// The runtime's own costs: per-frame dispatch, delayed calls, routines, messages, copies,
// lookups and store writes. Run with `make bench`.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

// Counts every allocation, so a benchmark can show that steady-state frames allocate nothing.
static std::atomic<long> gAllocations{0};
// Relaxed order is enough, since the count is a plain tally that guards no other data. malloc may
// answer a request for 0 bytes with null, which would look like a failure here, so 0 asks for 1.
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The total since the program started, never reset; a benchmark reads it before and after its loop
// and takes the difference.
long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Over-aligned ones too (scene objects are aligned to a cache line).
void* operator new(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = std::size_t(a);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become 128, and 0 bytes become 64.
    if (void* p = std::aligned_alloc(align, ((n ? n : 1) + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
// Memory from aligned_alloc goes back through free, just as malloc's does.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// Scripts of three classes that move their object a little each frame.
class Mover : public rt::Script {
public:
    float speed = 1.0f;
    void Update() override {
        object()->SetLocalPosition(object()->localPosition() + rt::Vec3{0, 0, speed * time().deltaTime});
    }
    // A small step that still changes the value: floats near 1 lie about 1.2e-7 apart, so adding
    // 1e-6 is not rounded away.
    void Ping() { speed += 1e-6f; }
};
// Keeps the inherited Update and so moves along z; MoverB moves along x and MoverC along y, each
// with its own Update.
class MoverA : public Mover {
    RT_COMPONENT(MoverA)
};
class MoverB : public Mover {
    RT_COMPONENT(MoverB)
public:
    void Update() override {
        object()->SetLocalPosition(object()->localPosition() + rt::Vec3{speed * time().deltaTime, 0, 0});
    }
};
class MoverC : public Mover {
    RT_COMPONENT(MoverC)
public:
    void Update() override {
        object()->SetLocalPosition(object()->localPosition() + rt::Vec3{0, speed * time().deltaTime, 0});
    }
};
RT_REGISTER_NAMED(MoverA, MoverA, "BenchMoverA") {
    c.Field("speed", &MoverA::speed);
    // The name that BM_MessagesByName sends; all three classes register it, so every object
    // Populate makes can answer.
    c.Op("Ping", &MoverA::Ping);
}
RT_REGISTER_NAMED(MoverB, MoverB, "BenchMoverB") {
    c.Field("speed", &MoverB::speed);
    c.Op("Ping", &MoverB::Ping);
}
RT_REGISTER_NAMED(MoverC, MoverC, "BenchMoverC") {
    c.Field("speed", &MoverC::speed);
    c.Op("Ping", &MoverC::Ping);
}

// Has no Update, so a benchmark that uses it measures the pending calls or routines and not a
// script's frame work.
class Idle : public rt::Script {
    RT_COMPONENT(Idle)
public:
    int n = 0;
    void Tick() { ++n; }
    // Never finishes: after each 1000 seconds it waits again, so a started routine stays pending
    // for as long as its engine runs it.
    rt::Routine Wait() {
        for (;;) co_await rt::WaitSeconds(1000.0);
    }
};
RT_REGISTER(Idle) { c.Op("Tick", &Idle::Tick); }

// Sets no content directory, unlike GameConfig, because the benchmarks here build their objects in
// code.
std::unique_ptr<rt::Engine> MakeEngine() {
    rt::EngineConfig config;
    config.storePath.clear();
    return std::make_unique<rt::Engine>(config);
}

// Deals the three classes out in turn, so neighbouring objects differ in class: a count of 10
// gives four MoverA, three MoverB and three MoverC.
std::vector<rt::SceneObject*> Populate(rt::Engine& e, int count) {
    std::vector<rt::SceneObject*> objs;
    for (int i = 0; i < count; ++i) {
        rt::SceneObject* o = e.CreateObject("Mover" + std::to_string(i));
        switch (i % 3) {
            case 0: o->AddComponent<MoverA>(); break;
            case 1: o->AddComponent<MoverB>(); break;
            default: o->AddComponent<MoverC>(); break;
        }
        objs.push_back(o);
    }
    e.RunFrame(0.0f);  // scene starts
    return objs;
}

void BM_FrameDispatch(benchmark::State& state) {
    auto e = MakeEngine();
    Populate(*e, int(state.range(0)));
    for (int i = 0; i < 10; ++i) e->RunFrame(1.0f / 60);  // reach steady state
    // Read after the warm-up frames, so the allocations of creating and starting the objects are
    // left out.
    long before = gAllocations.load();
    for (auto _ : state) e->RunFrame(1.0f / 60);
    state.counters["allocs_per_frame"] = double(gAllocations.load() - before) / double(state.iterations());
    // The rate is scripts times iterations over time, and inverting it gives the time per script:
    // 1,000 scripts in a frame of 20 us show as 20 ns.
    state.counters["ns_per_script"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The baseline: the same work through a plain virtual call over mixed classes, each moving a
// transform it points to by a clock it points to (as a script reaches its object and time).
struct PlainTransform {
    rt::Vec3 position;
    unsigned version = 0;
};
struct PlainClock {
    float deltaTime = 1.0f / 60;
};
struct Plain {
    virtual ~Plain() = default;
    virtual void Step() = 0;
    PlainTransform* transform = nullptr;
    const PlainClock* clock = nullptr;
    // Tested before each Step, so the baseline also pays for one check per object.
    bool enabled = true;
};
// Each N is a class of its own with its own Step, so the call's target changes from one element to
// the next; the speeds are 1, 2 and 3.
template <int N> struct PlainMover : Plain {
    void Step() override {
        transform->position = transform->position + rt::Vec3{0, 0, (1.0f + float(N)) * clock->deltaTime};
        ++transform->version;
    }
};

void BM_PlainVirtualCall(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> v;
    std::vector<std::unique_ptr<PlainTransform>> transforms;
    PlainClock clock;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 3 == 0)
            v.push_back(std::make_unique<PlainMover<0>>());
        else if (i % 3 == 1)
            v.push_back(std::make_unique<PlainMover<1>>());
        else
            v.push_back(std::make_unique<PlainMover<2>>());
        transforms.push_back(std::make_unique<PlainTransform>());
        // The transform is allocated on its own, so this pointer stays good when the vector grows.
        v.back()->transform = transforms.back().get();
        v.back()->clock = &clock;
    }
    for (auto _ : state) {
        for (auto& p : v)
            if (p->enabled) p->Step();
        // Makes the compiler assume the moved positions are read, so it cannot drop the writes or
        // merge them across iterations.
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_script"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualCall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DelayedCallsPending(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* o = e->CreateObject("Idle");
    auto* s = o->AddComponent<Idle>();
    // Due from 1,000 to 10,999 seconds, so the first is 60,000 frames of 1/60 s away; until then a
    // frame carries 10,000 pending calls and none is due.
    for (int i = 0; i < 10000; ++i) s->Invoke("Tick", 1000.0f + float(i));
    e->RunFrame(0);
    for (auto _ : state) e->RunFrame(1.0f / 60);
}
BENCHMARK(BM_DelayedCallsPending)->Unit(benchmark::kMicrosecond);

void BM_RoutinesPending(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* o = e->CreateObject("Idle");
    auto* s = o->AddComponent<Idle>();
    // Every routine is its own call of Wait, so 10,000 separate waits are pending at once.
    for (int i = 0; i < 10000; ++i) s->StartRoutine(s->Wait());
    e->RunFrame(0);
    for (auto _ : state) e->RunFrame(1.0f / 60);
}
BENCHMARK(BM_RoutinesPending)->Unit(benchmark::kMicrosecond);

void BM_ScheduleAndRunDelayedCalls(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* o = e->CreateObject("Idle");
    auto* s = o->AddComponent<Idle>();
    e->RunFrame(0);
    for (auto _ : state) {
        // With no delay the calls are due by the frame that follows, so an iteration times both
        // the scheduling and the running.
        for (int i = 0; i < 10000; ++i) s->Invoke("Tick", 0.0f);
        e->RunFrame(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScheduleAndRunDelayedCalls)->Unit(benchmark::kMicrosecond);

void BM_MessagesByName(benchmark::State& state) {
    auto e = MakeEngine();
    auto objs = Populate(*e, 10000);
    for (auto _ : state)
        for (auto* o : objs) o->SendMessage("Ping");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MessagesByName)->Unit(benchmark::kMicrosecond);

void BM_CopyTemplates(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* templ = e->CreateObject("Template");
    templ->AddComponent<MoverA>();
    e->CreateObject("Child", templ)->AddComponent<MoverB>();
    templ->SetActive(false);
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) e->Instantiate(templ);
        state.PauseTiming();
        // Clears the copies away so that they do not pile up over the iterations. The template
        // goes with the scene, so templ must be set to a new one before the next copy; the timer
        // is paused for all of this.
        e->UnloadScene();
        templ = e->CreateObject("Template");
        templ->AddComponent<MoverA>();
        e->CreateObject("Child", templ)->AddComponent<MoverB>();
        templ->SetActive(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CopyTemplates)->Unit(benchmark::kMillisecond);

void BM_ChildPathLookup(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* root = e->CreateObject("Canvas");
    rt::SceneObject* cur = root;
    for (const char* n : {"Base", "Panel", "Group", "TimerText"}) {
        // The eight others are created before the child on the path, so at each of the four levels
        // the wanted name comes after them.
        for (int i = 0; i < 8; ++i) e->CreateObject("Other" + std::to_string(i), cur);
        cur = e->CreateObject(n, cur);
    }
    for (auto _ : state) benchmark::DoNotOptimize(root->FindChild("Base/Panel/Group/TimerText"));
}
BENCHMARK(BM_ChildPathLookup);

// A wide tree: 40 groups of 49 children; each lookup takes the next of 1,024 random paths
// (a group, then one of its children), so no one path stays warm in the caches.
void BM_WideChildPathLookup(benchmark::State& state) {
    auto e = MakeEngine();
    rt::SceneObject* root = e->CreateObject("Canvas");
    for (int g = 0; g < 40; ++g) {
        rt::SceneObject* group = e->CreateObject("Group" + std::to_string(g), root);
        for (int i = 0; i < 49; ++i) e->CreateObject("Item" + std::to_string(i), group);
    }
    std::vector<std::string> paths;
    uint32_t seed = 12345;
    // A linear congruential generator modulo 2^32. The shift drops the low bits, which repeat
    // after short periods. The fixed seed gives the same paths in every run: the first state is
    // 87,628,868, shifted 342,300, which for n = 40 gives 20.
    auto next = [&seed](uint32_t n) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % n; };
    for (int i = 0; i < 1024; ++i)
        paths.push_back("Group" + std::to_string(next(40)) + "/Item" + std::to_string(next(49)));
    // Checked before timing, so the loop measures only lookups that succeed and needs no test of
    // its own.
    for (const std::string& path : paths)
        if (!root->FindChild(path)) return state.SkipWithError("a path is not found");
    size_t i = 0;
    // The mask wraps the index because 1,024 is a power of two: 1,023 is followed by 0. It must
    // change if the number of paths does.
    for (auto _ : state) benchmark::DoNotOptimize(root->FindChild(paths[i++ & 1023]));
}
BENCHMARK(BM_WideChildPathLookup);

void BM_StoreWritesOneCommit(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "game-bench-store";
    std::filesystem::create_directories(dir);
    rt::Log log;
    rt::Store store((dir / "progress.db").string(), &log);
    int round = 0;
    std::vector<std::string> keys;
    // Built before the loop, so making the strings is not timed.
    for (int i = 0; i < 10000; ++i) keys.push_back("Key" + std::to_string(i));
    for (auto _ : state) {
        ++round;
        // Adding the round gives every key a new value each time, so no write repeats the one
        // before: Key5 gets 6 in the first round and 7 in the second.
        for (int i = 0; i < 10000; ++i) store.SetInt(keys[size_t(i)], i + round);
        store.Commit();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWritesOneCommit)->Unit(benchmark::kMillisecond);

}  // namespace
