#pragma once
// A picture-game screen that other objects switch by message: "Hide" takes it away, "Show"
// brings it back. A clip's end event can hide it (the score panel's outro), and a function
// button can hide it (the start screen's start button).
#include "engine/core/Registry.h"

namespace picturegame {

class HOGScreen : public rt::Script {
    RT_COMPONENT(HOGScreen)
public:
    void Hide();
    void Show();
};

}  // namespace picturegame
