#pragma once
// The sounds of a lane runner as it moves: a loop of footsteps while it runs on the ground, a
// whoosh when it changes lane and a thud when a jump lands. It only listens to the runner on its
// own object (the lane it heads for, whether it is jumping) and to the level's state; it changes
// nothing of either.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

#include <string>

class Runner_Player;

class RunnerSounds : public rt::Script {
    RT_COMPONENT(RunnerSounds)
public:
    // Unset, they are the sources of the children "Footsteps" and "Effects".
    rt::AudioSource* footsteps = nullptr;  // a looping source, played while running
    rt::AudioSource* effects = nullptr;    // plays the one-shots below
    std::string whoosh = "whoosh";
    std::string thud = "thud";

    void Start() override;
    void Update() override;

private:
    bool Running() const;

    Runner_Player* runner_ = nullptr;
    int laneChanges_ = 0;
    bool wasJumping_ = false;
};
