#pragma once
// The hum of a vehicle's engine: its looping source plays while the vehicle is shown (started
// here rather than on awake, so the level's music setting leaves it alone), at a pitch that
// rises with the vehicle's speed, from idle at rest to the top pitch at its maximum forward
// speed. It reads the vehicle and changes nothing of it.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/physics/VehiclePhysics.h"

class EngineSound : public rt::Script {
    RT_COMPONENT(EngineSound)
public:
    static constexpr float kIdlePitch = 0.7f;
    static constexpr float kTopPitch = 2.2f;

    rt::AudioSource* hum = nullptr;  // the engine loop; unset: the source on this object

    void Start() override;
    void Update() override;
    // The pitch for a signed speed and a maximum speed (world units per second).
    static float PitchFor(float speed, float maxSpeed);

private:
    rt::VehiclePhysics* vehicle_ = nullptr;
};
