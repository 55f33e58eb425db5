#pragma once
// The final parking bay. Armed from its first appearance; it parks the vehicles only while the
// level clock runs (and stops the clock), opens the doors after a moment, and when the first
// passenger arrives either completes the level (no bays left) or offers the remaining bays again.
#include "vehicle/ParkingBay.h"

class FinalPositionScript : public ParkingBay {
    RT_COMPONENT(FinalPositionScript)
public:
    static constexpr float kDoorOpenDelay = 1.5f;  // seconds from parking to the doors opening

    // Passengers that reached the final end point.
    static inline int32_t PassengerCount = 0;

    rt::SceneObject* Characters = nullptr;  // the passenger group, shown when the doors open
    bool isfinal = false;                   // the bay accepts the player's arrival

    void Start() override;
    void Update() override;
    void OnTriggerEnter(rt::Collider& other) override;
    void DoorOpenButtonClicked();

protected:
    int32_t arrivedPassengers() const override { return PassengerCount; }

private:
    void StartParking();
    void HandBack();
    // Shows the remaining bays again after the final one: the first, or all of them.
    void OfferRemainingBays(int mode);
};
