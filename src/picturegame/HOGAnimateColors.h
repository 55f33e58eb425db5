#pragma once
// Cycles the colour of a label or picture through a list; the picture game's clock flashes
// with it in the last seconds. Entry 0 of the list is the resting colour.
#include <vector>

#include "picturegame/PictureHelpers.h"
#include "engine/core/Registry.h"

namespace picturegame {

class HOGAnimateColors : public rt::Script {
    RT_COMPONENT(HOGAnimateColors)
public:
    std::vector<rt::Color> colorList;  // scene; entry 0 is the resting colour
    int colorIndex = 0;                // colour being approached
    float changeTime = 1;              // seconds each colour is the target; <= 0 stops cycling
    float changeTimeCount = 0;         // seconds left before the next colour
    float changeSpeed = 1;             // blend rate per second
    bool isPaused = false;             // true: held at the resting colour
    bool isLooping = true;             // after the last colour: back to 0, or stay

    void Awake() override;
    void Start() override;
    void Update() override;
    // Sets the label and the picture to the resting colour.
    void SetColor();

private:
    void NextColor();
    rt::Text* label_ = nullptr;
    Picture picture_;
};

}  // namespace picturegame
