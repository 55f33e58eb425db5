#pragma once
// The objective dialog that opens a level: its OK button shows the in-play buttons, makes the
// selected character run and starts the level's run. On level 1 the first OK of a run of the
// program plays the tutorial first: three panels (4 s, 4 s, 2 s of game time), after which
// the run starts; the skip button cuts it short and starts the run at once.
#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

class GameplayScript;

class ObjectiveDialogScript : public rt::Script {
    RT_COMPONENT(ObjectiveDialogScript)
public:
    static constexpr float kTutorialSeconds = 4.0f;   // first panel
    static constexpr float kTutorial2Seconds = 4.0f;  // second panel
    static constexpr float kTutorial3Seconds = 2.0f;  // third panel
    static constexpr int kTutorialLevel = 1;

    rt::SceneObject* player = nullptr;  // what the follow camera looks at when the level starts
    rt::SceneObject* ObjectiveDialog = nullptr;
    rt::SceneObject* Tutorial = nullptr;
    rt::SceneObject* Tutorial2 = nullptr;
    rt::SceneObject* Tutorial3 = nullptr;
    rt::SceneObject* skipBtn = nullptr;
    int32_t currentPlayer = 1;          // the selected character, 1 to 4
    rt::SceneObject* Player = nullptr;  // the selected character's object

    void Start() override;

    void ShowObjectiveDialog();
    void HideObjectiveDialog();
    void OkButtonClicked();
    void skipBtnClicked();
    void HideTutorial();
    void HideTutorial2();
    void HideTutorial3();

    // The tutorial state of this run of the program: 1 until the tutorial has been shown.
    static int32_t tutorialState() { return Tut; }
    // Back to the state of a new run of the program (for tests that play several runs).
    static void ResetTutorialState() { Tut = kTutorialPending; }

private:
    static constexpr int32_t kTutorialPending = 1;
    static constexpr int32_t kTutorialShown = 2;
    // Process-wide: the tutorial plays while this is 1, once per run of the program.
    static inline int32_t Tut = kTutorialPending;

    // The run starts: the character runs, its first child shows, the clock may go.
    void StartRun();
    void HideTutorialPanels();

    GameplayScript* controller_ = nullptr;
    rt::AudioSource* click_ = nullptr;
    bool tutorialPlaying_ = false;
};
