#pragma once
// Squash and stretch of a lane runner's body: it stretches up as a jump takes off and squashes
// down as it lands, each settling back over a fifth of a second. Only the look changes: the
// body's parts (the runner's children) are scaled about the runner's feet, while the runner's
// own object, its collider and its motion are left alone.
#include <vector>

#include "engine/core/Registry.h"

class Runner_Player;

class RunnerSquash : public rt::Script {
    RT_COMPONENT(RunnerSquash)
public:
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kStretch = 0.15f;  // taller by this share at take-off
    static constexpr float kSquash = 0.2f;    // shorter by this share on landing

    void Start() override;
    void LateUpdate() override;  // after the runner's own steps of the frame

    // The height factor `t` seconds after a take-off (stretch) or a landing (squash).
    static float HeightAt(float t, bool landing);

private:
    void Apply(float height);

    struct Part {
        rt::SceneObject* object;
        rt::Vec3 position, scale;
    };
    std::vector<Part> parts_;
    Runner_Player* runner_ = nullptr;
    bool wasJumping_ = false, landing_ = false;
    float since_ = kSettleSeconds;  // seconds since the last take-off or landing
    float applied_ = 1.0f;          // the height factor the parts have now
};
