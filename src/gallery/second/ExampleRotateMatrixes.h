#pragma once
// Turns image displays slowly and continuously, 10 degrees per second of game time.
#include <vector>

#include "gallery/second/ImageDisplay.h"

namespace gallery2 {

class ExampleRotateMatrixes : public rt::Script {
    RT_COMPONENT(ExampleRotateMatrixes)
public:
    static constexpr float kDegreesPerSecond = 10.0f;

    std::vector<ImageDisplay*> imgDs{nullptr, nullptr, nullptr};

    void Update() override;
};

}  // namespace gallery2
