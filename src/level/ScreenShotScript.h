#pragma once
// The capture tool: every press of F writes the screen to "Image" + number + ".png".
#include <cstdint>

#include "engine/input/Input.h"
#include "engine/core/Registry.h"

class ScreenShotScript : public rt::Script {
    RT_COMPONENT(ScreenShotScript)
public:
    int32_t resolutionX = 1;  // super-size factor of the capture

    void Start() override;
    void Update() override;

private:
    int32_t counter_ = 0;  // number of the last capture
    rt::Input* input_ = nullptr;
};
