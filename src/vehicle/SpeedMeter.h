#pragma once
// The speed readout: shows the stored "BusSpeed" (pre-scaled for the chosen unit) times three,
// as a whole number, every frame, and works out where a needle gauge would point. Its unit
// label names the unit the publisher stores in ("km/h" or "mph").
#include <string>

#include "level/Keys.h"
#include "engine/core/Registry.h"
#include "engine/store/Store.h"
#include "engine/ui/Ui.h"

class SpeedMeter : public rt::Script {
    RT_COMPONENT(SpeedMeter)
public:
    static constexpr float kDisplayScale = 3.0f;  // shown units per stored unit

    float BusSpeed = 0;  // the speed last shown, before truncation
    float minSpeed = 0;  // gauge bounds
    float maxSpeed = 100;
    float minangle = 75;    // needle angle at the lower bound, degrees
    float maxAngle = -160;  // needle angle at the upper bound, degrees
    float finalAngle = 0;   // the needle angle for the speed shown
    rt::Text* busSpeedText = nullptr;
    rt::Text* unitText = nullptr;       // the unit's name, set when the scene starts
    rt::SceneObject* needle = nullptr;  // the readout works the angle out but turns no needle
    bool isKmh = false;
    bool isMph = false;

    void Start() override;
    void Update() override;

private:
    rt::Store::Handle speedKey_;  // "BusSpeed"
};
