#pragma once
// An intermediate parking bay. Switched on by its approach volume; when the player's vehicle
// drives in, it parks the vehicles, lets the passengers walk off and, as soon as the first one
// arrives, hands control back: the level clock runs again, the final bay is shown and this
// bay is removed.
#include "vehicle/ParkingBay.h"

class ParkingPositionScript : public ParkingBay {
    RT_COMPONENT(ParkingPositionScript)
public:
    // Passengers that reached an intermediate end point; shared by every intermediate bay.
    static inline int32_t PassengerCount = 0;

    rt::SceneObject* FinalPosition = nullptr;  // the final bay, shown on hand-back
    bool isparking = false;                    // the bay accepts the player's arrival

    void Start() override;
    void Update() override;
    void OnTriggerEnter(rt::Collider& other) override;
    void DoorOpenButtonClicked();

protected:
    int32_t arrivedPassengers() const override { return PassengerCount; }

private:
    void StartParking();
    void HandBack();
};
