#pragma once
// What the runtime's own files share of its insides: a running routine's record and the order
// of the delayed-call heap. Only the core's files include this.
#include <vector>

#include "engine/core/Engine.h"

namespace rt {

struct Engine::Task {
    Script* owner = nullptr;
    std::vector<Routine::Handle> stack;  // the running routine on top, its callers below
    WaitKind wait = WaitKind::None;
    double deadline = 0;
    long frame = 0;  // frame in which the wait began
    bool stopped = false;
    bool finished = false;
    bool running = false;  // on the call stack right now
    void DestroyAll() {
        while (!stack.empty()) {
            stack.back().destroy();
            stack.pop_back();
        }
        finished = true;
    }
};

// The delayed-call heap is a min-heap on (when, seq).
inline bool InvokeLater(const auto& a, const auto& b) { return a.when != b.when ? a.when > b.when : a.seq > b.seq; }

}  // namespace rt
