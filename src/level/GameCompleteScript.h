#pragma once
// The level-complete dialog: the level's score, the next level and home.
#include "engine/services/Adverts.h"
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class GameCompleteScript : public rt::Script {
    RT_COMPONENT(GameCompleteScript)
public:
    rt::Text* Reward = nullptr;  // the level's score

    // Runs when the dialog is first shown.
    void Start() override;

    void NextButtonClicked();
    void HomeButtonClicked();

private:
    rt::AudioSource* click_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
};
