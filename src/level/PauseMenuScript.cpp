/*
 * Pauses and resumes a level through two pieces of shared state: the engine's time scale and the
 * static isGamePaused, which GameplayScript::Update checks before it counts down. The pause button
 * and a pause of the application set both and show the dialog; resume, restart and home undo both.
 * ShowPauseDailog and HidePauseDialog change only the dialog and the time scale, so their callers
 * handle the flag.
 */
#include "level/PauseMenuScript.h"

#include <sstream>

#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(PauseMenuScript) {
    c.Field("PauseDialog", &PauseMenuScript::PauseDialog);
    c.Op("ShowPauseDailog", &PauseMenuScript::ShowPauseDailog);
    c.Op("HidePauseDialog", &PauseMenuScript::HidePauseDialog);
    c.Op("PauseButtonClicked", &PauseMenuScript::PauseButtonClicked);
    c.Op("ResumeButtonClicked", &PauseMenuScript::ResumeButtonClicked);
    c.Op("RestartButtonClicked", &PauseMenuScript::RestartButtonClicked);
    c.Op("HomeButtonClicked", &PauseMenuScript::HomeButtonClicked);
}

void PauseMenuScript::Start() {
    isGamePaused = false;
    click_ = level::FindClickSound(engine());
    adverts_ = engine().Get<rt::Adverts>();
    engine().KeepScreenOn(true);
}

// Coming back to the application (paused false) changes nothing, so the dialog waits for a button.
// Without a PauseDialog the level is not frozen, as there would be nothing to resume it with.
void PauseMenuScript::OnApplicationPause(bool paused) {
    // Only a running level: a finished or failed one has stopped its clock already.
    if (!paused || isGamePaused || engine().timeScale() <= 0 || !PauseDialog) return;
    isGamePaused = true;
    ShowPauseDailog();
}

void PauseMenuScript::ShowPauseDailog() {
    level::Show(PauseDialog, true);
    engine().SetTimeScale(0);
}

void PauseMenuScript::HidePauseDialog() {
    level::Show(PauseDialog, false);
    engine().SetTimeScale(1);
}

// Every pause from this dialog offers a video.
void PauseMenuScript::PauseButtonClicked() {
    level::Play(click_);
    isGamePaused = true;
    ShowPauseDailog();
    engine().SetTimeScale(0);
    std::ostringstream scale;
    scale << engine().timeScale();
    log().Info(scale.str());
    if (adverts_ && adverts_->IsReady()) adverts_->ShowVideo();
}

void PauseMenuScript::ResumeButtonClicked() {
    level::Play(click_);
    engine().SetTimeScale(1);
    isGamePaused = false;
    HidePauseDialog();
}

void PauseMenuScript::Unpause() {
    isGamePaused = false;
    engine().SetTimeScale(1);
}

void PauseMenuScript::RestartButtonClicked() {
    level::Play(click_);
    // Has to happen before the scene changes: Start clears isGamePaused but does not restore the
    // time scale.
    Unpause();
    engine().ReloadScene();
}

void PauseMenuScript::HomeButtonClicked() {
    level::Play(click_);
    Unpause();
    engine().LoadScene(scenes::kMainMenu);
}
