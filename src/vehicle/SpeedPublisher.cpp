/*
 * Passes the driven vehicle's speed to the readouts through the store. Awake resolves both keys
 * first, so the per-frame work uses handles instead of names.
 */
#include "vehicle/SpeedPublisher.h"

#include "engine/store/Store.h"

RT_REGISTER(SpeedPublisher) { c.Field("vehicle", &SpeedPublisher::vehicle); }

void SpeedPublisher::Awake() {
    manager_ = engine().Get<rt::VehicleManager>();
    unitKey_ = store().Resolve(keys::kMatricsControl);
    speedKey_ = store().Resolve(keys::kBusSpeed);
}

void SpeedPublisher::Update() {
    rt::VehiclePhysics* driven = vehicle ? vehicle : (manager_ ? manager_->selected() : nullptr);
    // With no vehicle, or a hidden one, nothing is written and the last stored speed stays.
    if (driven && driven->object()->activeInHierarchy()) Publish(driven->forwardSpeed());
}

void SpeedPublisher::Publish(float speed) {
    switch (UnitOf(store().GetInt(unitKey_, 0))) {
        case kUnitMph: store().SetFloat(speedKey_, speed * kMphScale); break;
        case kUnitKmh: store().SetFloat(speedKey_, speed); break;
        default: break;  // an unknown unit: the readout keeps the last stored speed
    }
}
