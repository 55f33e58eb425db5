#pragma once
// The picture game's music button: flips the music on or off at once and remembers the choice
// in the progress store.
#include <string>
#include <vector>

#include "picturegame/HOGButtonPress.h"

namespace picturegame {

class HOGtoggleSound : public HOGButtonPress {
    RT_COMPONENT(HOGtoggleSound)
public:
    rt::SceneObject* soundObject = nullptr;  // its audio source's volume follows currentValue
    std::string playerPref = "MusicVolume";  // stored key of the setting
    float currentValue = 1;                  // 1 on, 0 off; also the default when nothing is stored
    std::vector<std::string> sprites;        // button pictures: 0 shown when off, 1 when on

    void Awake() override;
    void SetSound();
    void ToggleSound();
    void StartSound();

protected:
    void Pressed() override { ToggleSound(); }
};

}  // namespace picturegame
