#pragma once
// Quality presets 0 (fastest) to 5 (best); the renderer reads the level.
#include "engine/core/Engine.h"

namespace rt {

class Quality : public Subsystem {
public:
    explicit Quality(Engine& e) : Subsystem(e) {}
    // Defined in Quality.cpp, so that every user of Get<Quality>() links the service in.
    ~Quality() override;
    static constexpr int kLevels = 6;
    int level() const { return level_; }
    // Levels outside 0..5 are clamped.
    void SetLevel(int level) { level_ = level < 0 ? 0 : level >= kLevels ? kLevels - 1 : level; }
    // Render resolution as a fraction of the screen: 0.5 at level 0 up to 1 at level 5.
    float renderScale() const { return 0.5f + 0.1f * float(level_); }
    // Mesh detail (segments of round shapes).
    int meshSegments() const { return 8 + 4 * level_; }
    // Samples per pixel on the GPU: 4 (multisampled edges) from the middle level (2) up, else 1.
    // The software device draws with one at every level.
    int samples() const { return level_ >= 2 ? 4 : 1; }
    // One shadow map from the sun, on the GPU, at the high level (5).
    bool sunShadow() const { return level_ >= 5; }

private:
    int level_ = 5;
};

}  // namespace rt
