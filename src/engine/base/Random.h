#pragma once
// The runtime's one seedable source of random numbers.
#include <cstdint>
#include <random>

namespace rt {

class Random {
public:
    explicit Random(uint64_t seed = 12345) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // A real in [a, b], both ends included.
    float Range(float a, float b) {
        if (b < a) std::swap(a, b);
        // 24 random bits over [0, 1] with both ends reachable.
        uint32_t bits = uint32_t(gen_() >> 40);
        float t = float(bits) / float((1u << 24) - 1);
        return a + (b - a) * t;
    }
    // A whole number in [a, b), the upper end excluded; a when the range is empty.
    int Range(int a, int b) {
        if (b <= a) return a;
        uint64_t span = uint64_t(int64_t(b) - int64_t(a));
        return int(int64_t(a) + int64_t(gen_() % span));
    }
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

}  // namespace rt
