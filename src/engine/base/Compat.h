#pragma once
// Bridges over the standard libraries the game is built with: the desktop's, and the older
// one of the WebAssembly build, which has coroutines only under std::experimental and lacks
// std::bit_cast and floating-point std::to_chars.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace rt::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rt::co
#else
#include <experimental/coroutine>
namespace rt::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rt::co
#endif

// Clang 14 (the web build's compiler) crashes when it optimises the splitting of some routines
// into their parts (a loop of next-frame waits on a clock read through a reference): such a
// routine is marked with this and left unoptimised there.
#if defined(__clang__) && __clang_major__ < 15
#define RT_UNOPTIMISED_ROUTINE __attribute__((optnone))
#else
#define RT_UNOPTIMISED_ROUTINE
#endif

namespace rt {

// The bits of one trivially copyable value as another of the same size.
template <class To, class From> constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> && std::is_trivially_copyable_v<To>);
    return __builtin_bit_cast(To, from);
}

// The shortest decimal text that reads back as the same float: 2 -> "2", -3.5 -> "-3.5",
// 100000 -> "1e+05".
inline std::string ShortestText(float v) {
    char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("0");
#else
    // The fewest significant digits that read back exactly; 9 always do for a float.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v || digits == 9) break;
    }
    return buf;
#endif
}

}  // namespace rt
