#pragma once
// The device's back key (a phone's back button, Escape on a desktop) on a screen. It presses
// the first of `buttons` that is shown, as a finger would: a dialog's close or resume button
// comes before the screen's own back or pause button, so the back key closes what is open
// first and then goes back one step. With none of them shown it loads `scene`, when one is set.
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

class BackKey : public rt::Script {
    RT_COMPONENT(BackKey)
public:
    std::vector<rt::SceneObject*> buttons;  // in the order they are tried
    std::string scene;                      // loaded when no button is shown ("" for none)

    void Start() override;
    void Update() override;

private:
    rt::Input* input_ = nullptr;
    std::vector<rt::Button*> buttons_;
};
