// Every scene of the game, open and running as the window build runs it (scripts, physics, the
// GUI pass and software drawing every frame), allocates nothing over 600 steady frames (log
// lines aside). This program replaces operator new to count; on a failure it names where the
// first allocations came from.
#include <gtest/gtest.h>

#include <execinfo.h>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "BenchScenes.h"
#include "GameScenes.h"
#include "engine/core/Registry.h"
#include "engine/draw/Renderer.h"
#include "engine/services/Quality.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
// The call stacks of the first few counted allocations.
constexpr int kKeptStacks = 4;
constexpr int kStackDepth = 9;
void* gStacks[kKeptStacks][kStackDepth];
int gStackDepths[kKeptStacks];
thread_local bool tInHook = false;

// Log lines are text the log keeps: the one allocation a steady frame may make.
bool FromTheLog(void* const* stack, int depth) {
    char** names = backtrace_symbols(stack, depth);  // malloc, not counted
    bool log = false;
    for (int f = 0; names && f < depth && !log; ++f) log = std::strstr(names[f], "_ZN2rt3Log5Write") != nullptr;
    std::free(names);
    return log;
}

void Count() {
    if (!gCounting.load(std::memory_order_relaxed) || tInHook) return;
    tInHook = true;
    void* stack[kStackDepth];
    int depth = backtrace(stack, kStackDepth);
    if (!FromTheLog(stack, depth)) {
        long n = gAllocations.fetch_add(1, std::memory_order_relaxed);
        if (n < kKeptStacks) {
            std::copy(stack, stack + depth, gStacks[n]);
            gStackDepths[n] = depth;
        }
    }
    tInHook = false;
}

void* Allocate(std::size_t n) {
    Count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Count();
    std::size_t align = std::size_t(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

std::string Stacks() {
    std::string text;
    long kept = std::min<long>(gAllocations.load(), kKeptStacks);
    for (long i = 0; i < kept; ++i) {
        text += "allocation " + std::to_string(i + 1) + ":\n";
        char** names = backtrace_symbols(gStacks[i], gStackDepths[i]);
        for (int f = 1; names && f < gStackDepths[i]; ++f) text += std::string("  ") + names[f] + "\n";
        std::free(names);
    }
    return text;
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// The no-throw forms too: the library's (std::stable_sort's buffer among them) would otherwise
// come from the sanitizer's allocator and be handed back to free() above.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    Count();
    std::size_t align = std::size_t(a);
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(n, a, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class SteadyFrame : public testing::TestWithParam<std::string> {};

TEST_P(SteadyFrame, AllocatesNothingOver600Frames) {
    // A small screen keeps the drawing quick; what it allocates does not depend on the size.
    auto e = OpenScene(GetParam(), 240, 136);
    ASSERT_TRUE(e) << GetParam();
    // The runner meets no obstacle or pit: the run goes on for the whole count instead of ending
    // in its outcome dialog, which is no steady frame.
    if (const rt::ClassInfoBase* hazard = rt::ClassInfoBase::Find("PlayerFallenScript"))
        for (rt::Component* c : e->FindObjectsOfType<rt::Component>())
            if (&c->Class() == hazard) c->object()->SetActive(false);
    e->Get<rt::Quality>()->SetLevel(5);
    e->Get<rt::Renderer>()->SetDrawEveryFrame(true);
    // Ten seconds first: every look a steady scene cycles through (a pulsing label, a page of
    // the credits) has been shown once, so its caches and lists have their size.
    for (int i = 0; i < 600; ++i) e->RunFrame(1.0f / 60);
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 600; ++i) e->RunFrame(1.0f / 60);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0) << Stacks();
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SteadyFrame, testing::ValuesIn(testing_support::SceneList()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
