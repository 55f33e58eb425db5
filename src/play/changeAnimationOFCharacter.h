#pragma once
// Switches an animated character on a path to crouching, jumping or running; the path's
// events call these by name. None of them switches a pose back off.
#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

class changeAnimationOFCharacter : public rt::Script {
    RT_COMPONENT(changeAnimationOFCharacter)
public:
    void Awake() override;

    void changeAnimationOnPath1();  // "crouch"
    void changeAnimationOnPath2();  // "jump"
    void changeAnimationOnPath3();  // "run"

private:
    void Raise(const char* parameter);
    rt::Animator* animator_ = nullptr;
};
