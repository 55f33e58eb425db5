#pragma once
// A cue of speed on the driving levels: above a cruising speed the camera's drawn view widens a
// little, up to a few degrees at full speed, and narrows back as the bus slows. The speed is the
// camera's own, which follows the bus; only the drawn view changes (Camera's
// drawnFieldOfViewGain), never what a tap picks.
#include "engine/core/Camera.h"
#include "engine/core/Registry.h"

class SpeedCue : public rt::Script {
    RT_COMPONENT(SpeedCue)
public:
    float cruising = 10.0f;                     // world units a second: no cue below
    float full = 25.0f;                         // the whole cue from here on
    float maxGain = 9.0f;                       // degrees added to the drawn view at full speed
    float response = 3.0f;                      // how fast the cue follows the speed, per second
    static constexpr float kCutSpeed = 100.0f;  // faster than this is a cut to a new place

    void Start() override;
    void Update() override;

    // The gain wanted at `speed`.
    float GainFor(float speed) const;

private:
    rt::Camera* camera_ = nullptr;
    rt::Vec3 last_;
    bool haveLast_ = false;
    float gain_ = 0;
};
