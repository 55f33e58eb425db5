#pragma once
// The level-failed dialog: the level's score, restart and home.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class GameFailScript : public rt::Script {
    RT_COMPONENT(GameFailScript)
public:
    rt::Text* Reward = nullptr;  // the level's score

    // Runs when the dialog is first shown.
    void Start() override;

    void RestartButtonClicked();
    void HomeButtonClicked();

private:
    rt::AudioSource* click_ = nullptr;
};
