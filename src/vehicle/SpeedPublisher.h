#pragma once
// The speed publisher: after every physics step of the driven vehicle, stores its signed
// forward speed under "BusSpeed", scaled for the unit chosen in the settings ("MatricsControl"
// 1 miles per hour: times 0.6; 2 kilometres per hour: as it is). With no unit chosen nothing is
// stored.
#include <string>

#include "level/Keys.h"
#include "platform/Registry.h"
#include "platform/VehiclePhysics.h"

class SpeedPublisher : public rt::Script, public rt::VehicleStepListener {
    RT_COMPONENT(SpeedPublisher)
public:
    static constexpr int kUnitMph = 1;
    static constexpr int kUnitKmh = 2;
    static constexpr float kMphScale = 0.6f;

    // The vehicle whose speed is published; unset: the vehicle the level selected.
    rt::VehiclePhysics* vehicle = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void VehicleStepped(rt::VehiclePhysics& stepped) override;
    // Stores `speed` (world units per second) for the chosen unit.
    void Publish(float speed);

private:
    rt::VehicleManager* manager_ = nullptr;
    std::string unitKey_ = keys::kMatricsControl;
    std::string speedKey_ = keys::kBusSpeed;
};
