#pragma once
// Suspended routines: C++20 coroutines that wait for game seconds, real seconds, the next
// frame, the next physics step, or another routine.
//
//   rt::Routine Blink() {
//       while (true) { co_await rt::WaitSeconds(0.5f); Toggle(); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait when it is started.
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/base/Compat.h"

namespace rt {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, PhysicsStep, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;  // relative wait, turned into a deadline by the scheduler
        co::coroutine_handle<promise_type> child{};
        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return bool(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting another routine runs it to its end before going on.
    bool await_ready() const noexcept { return !h_; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = WaitKind::Child;
        parent.promise().child = Release();
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (stands still while the time scale is 0).
template <class Seconds>
requires std::is_arithmetic_v<Seconds> detail::WaitAwaiter WaitSeconds(Seconds s) {
    return {WaitKind::GameSeconds, double(s)};
}
// Waits this many seconds of real time (goes on while the game is frozen).
template <class Seconds>
requires std::is_arithmetic_v<Seconds> detail::WaitAwaiter WaitRealSeconds(Seconds s) {
    return {WaitKind::RealSeconds, double(s)};
}
// Waits for the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Waits for the next physics step.
inline detail::WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep, 0}; }

}  // namespace rt
