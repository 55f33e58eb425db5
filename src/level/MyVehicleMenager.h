#pragma once
// The level's playable characters: only the one chosen in the garage is shown.
#include <vector>

#include "engine/core/Registry.h"

class MyVehicleMenager : public rt::Script {
    RT_COMPONENT(MyVehicleMenager)
public:
    std::vector<rt::SceneObject*> characters;  // entry n - 1 is character n

    void Start() override;
};
