#pragma once
// The pause dialog: pause, resume, restart and home. A level with it keeps the phone's screen
// on while its clock runs.
#include "engine/services/Adverts.h"
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

class PauseMenuScript : public rt::Script {
    RT_COMPONENT(PauseMenuScript)
public:
    // Process-wide: the game is paused by this dialog.
    static inline bool isGamePaused = false;

    rt::SceneObject* PauseDialog = nullptr;

    void Start() override;
    // Leaving the game mid-level (the page hidden, the window minimised) pauses it as the
    // pause button does, without the video.
    void OnApplicationPause(bool paused) override;

    void ShowPauseDailog();
    void HidePauseDialog();
    void PauseButtonClicked();
    void ResumeButtonClicked();
    void RestartButtonClicked();
    void HomeButtonClicked();

private:
    // Leaving the dialog by restart or home: the game runs again before the next scene.
    void Unpause();

    rt::AudioSource* click_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
};
