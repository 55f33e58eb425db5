#pragma once
// A picture-game button that asks another object to run a named operation after a delay.
#include <string>

#include "picturegame/HOGButtonPress.h"

namespace picturegame {

class HOGButtonFunction : public HOGButtonPress {
    RT_COMPONENT(HOGButtonFunction)
public:
    rt::SceneObject* functionTarget = nullptr;  // object asked to run the operation
    std::string functionName;                   // operation run on it (message, no argument)
    float functionDelay = 0;                    // seconds of game time after the press

    void Start() override;
    rt::Routine Deliver();

protected:
    void Pressed() override;

private:
    int functionOp_ = -1;  // functionName, resolved at scene start
};

}  // namespace picturegame
