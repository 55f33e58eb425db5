#pragma once
// Cash arithmetic: the stored balance is a 32-bit integer, so every change to it saturates at
// the 32-bit limits instead of wrapping.
#include <cstdint>
#include <limits>

// a + b, held to [INT32_MIN, INT32_MAX].
inline int32_t SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // b is clamped first so a + b cannot overflow 64 bits either.
    if (b > kMax - kMin) b = kMax - kMin;
    if (b < kMin - kMax) b = kMin - kMax;
    int64_t sum = int64_t(a) + b;
    return int32_t(sum < kMin ? kMin : sum > kMax ? kMax : sum);
}
