#pragma once
// What the picture game's three buttons share: the press effect (the button swells by a tenth
// and shrinks back on physics steps) and the click sound. Each button adds what its press does.
#include <string>

#include "engine/core/Registry.h"

namespace picturegame {

class HOGButtonPress : public rt::Script {
    RT_COMPONENT(HOGButtonPress)
public:
    rt::SceneObject* thisTransform = nullptr;  // private: the object whose scale the effect changes
    std::string soundClick;                    // click sound
    rt::SceneObject* soundSource = nullptr;    // object whose audio source plays the click
    bool clickEffect = true;                   // whether the press effect runs

    void Awake() override;
    void OnTap() override;
    rt::Routine ClickEffect();

protected:
    // What the button does once the effect has started and the click has sounded.
    virtual void Pressed() = 0;

private:
    void PlayClick();
};

}  // namespace picturegame
