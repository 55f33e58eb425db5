#include "vehicle/SpeedPublisher.h"

#include "platform/Store.h"

RT_REGISTER(SpeedPublisher) { c.Field("vehicle", &SpeedPublisher::vehicle); }

void SpeedPublisher::OnEnable() {
    manager_ = engine().Get<rt::VehicleManager>();
    if (manager_) manager_->AddStepListener(this);
}

void SpeedPublisher::OnDisable() {
    if (manager_) manager_->RemoveStepListener(this);
}

void SpeedPublisher::VehicleStepped(rt::VehiclePhysics& stepped) {
    rt::VehiclePhysics* driven = vehicle ? vehicle : manager_->selected();
    if (&stepped == driven) Publish(stepped.forwardSpeed());
}

void SpeedPublisher::Publish(float speed) {
    switch (store().GetInt(unitKey_, 0)) {
        case kUnitMph: store().SetFloat(speedKey_, speed * kMphScale); break;
        case kUnitKmh: store().SetFloat(speedKey_, speed); break;
        default: break;  // no unit chosen: the readout keeps the last stored speed
    }
}
