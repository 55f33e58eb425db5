#pragma once
// A picture-game button that loads a scene by name after a short delay.
#include <string>

#include "picturegame/HOGButtonPress.h"

namespace picturegame {

class HOGbuttonLoadLevel : public HOGButtonPress {
    RT_COMPONENT(HOGbuttonLoadLevel)
public:
    std::string levelName;  // scene to load
    float delay = 0.5f;     // seconds of game time after the press

    rt::Routine LoadAfterDelay();

protected:
    void Pressed() override;
};

}  // namespace picturegame
