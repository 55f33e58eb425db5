#pragma once
// The speed publisher: stores the driven vehicle's signed forward speed under "BusSpeed",
// scaled for the unit chosen in the settings ("MatricsControl" 1 miles per hour: times 0.6;
// 2 kilometres per hour: as it is). A profile that never chose a unit (0) drives in kilometres
// per hour; any other stored value stores nothing. It reads the speed the vehicle refreshed
// after its last physics step, once per frame before the readouts look.
#include "level/Keys.h"
#include "engine/core/Registry.h"
#include "engine/store/Store.h"
#include "engine/physics/VehiclePhysics.h"

class SpeedPublisher : public rt::Script {
    RT_COMPONENT(SpeedPublisher)
public:
    static constexpr int kUnitMph = 1;
    static constexpr int kUnitKmh = 2;
    static constexpr float kMphScale = 0.6f;
    // The unit a stored "MatricsControl" stands for: kUnitMph, kUnitKmh, or 0 for none.
    static constexpr int UnitOf(int stored) {
        return stored == 0 ? keys::kUnchosenSpeedUnitPlays : stored == kUnitMph || stored == kUnitKmh ? stored : 0;
    }

    // The vehicle whose speed is published; unset: the vehicle the level selected.
    rt::VehiclePhysics* vehicle = nullptr;

    void Awake() override;
    void Update() override;
    // Stores `speed` (world units per second) for the chosen unit.
    void Publish(float speed);

private:
    rt::VehicleManager* manager_ = nullptr;
    rt::Store::Handle unitKey_;   // "MatricsControl"
    rt::Store::Handle speedKey_;  // "BusSpeed"
};
