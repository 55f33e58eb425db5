/*
 * Shows the stored score, then either reloads the current scene or goes to the main menu. Neither
 * button writes to the store, so the current level stays the same.
 */
#include "level/GameFailScript.h"

#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(GameFailScript) {
    c.Field("Reward", &GameFailScript::Reward);
    c.Op("RestartButtonClicked", &GameFailScript::RestartButtonClicked);
    c.Op("HomeButtonClicked", &GameFailScript::HomeButtonClicked);
}

void GameFailScript::Start() {
    click_ = level::FindClickSound(engine());
    level::ShowStoredScore(Reward, store());
}

void GameFailScript::RestartButtonClicked() {
    // Set back to normal speed before the reload, so the new attempt does not depend on the scale
    // in force here.
    engine().SetTimeScale(1);
    level::Play(click_);
    engine().ReloadScene();
}

void GameFailScript::HomeButtonClicked() {
    level::Play(click_);
    engine().SetTimeScale(1);
    engine().LoadScene(scenes::kMainMenu);
}
