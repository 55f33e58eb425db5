/*
 * Each frame keeps the source playing and sets its pitch from the vehicle's present speed.
 */
#include "vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

RT_REGISTER(EngineSound) { c.Field("hum", &EngineSound::hum); }

void EngineSound::Start() {
    vehicle_ = object()->GetComponent<rt::VehiclePhysics>();
    if (!hum) hum = object()->GetComponent<rt::AudioSource>();
}

float EngineSound::PitchFor(float speed, float maxSpeed) {
    // Reversing counts like driving forward: -10 of a maximum 20 gives share 0.5 and pitch 1.45.
    float share = maxSpeed > 0 ? std::clamp(std::fabs(speed) / maxSpeed, 0.0f, 1.0f) : 0.0f;
    return kIdlePitch + (kTopPitch - kIdlePitch) * share;
}

void EngineSound::Update() {
    if (!hum || !vehicle_) return;
    if (!hum->isPlaying()) hum->Play();
    hum->pitch = PitchFor(vehicle_->forwardSpeed(), vehicle_->maxForwardSpeed);
}
