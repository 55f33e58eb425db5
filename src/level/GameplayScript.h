#pragma once
// The level controller: applies the stored settings when a level starts, counts the level's
// time down, grows the score, keeps the in-play labels and buttons, and runs the two outcome
// sequences (game over, game complete), each a chain of delayed steps that ends on a dialog
// with the game frozen. Other scripts find it as the single GameplayScript of the scene.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Adverts.h"
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class GameplayScript : public rt::Script {
    RT_COMPONENT(GameplayScript)
public:
    // Outcome timeline, in game seconds: outcome image, sound and banking at 0; the wait image
    // after kWaitImageDelay; the outcome image off and an interstitial kAdDelay later; the
    // dialog with the game frozen kDialogDelay after that (so at 1 s, 3 s and 3.7 s).
    static constexpr float kWaitImageDelay = 1.0f;
    static constexpr float kAdDelay = 2.0f;
    static constexpr float kDialogDelay = 0.7f;

    // Process-wide run state; every level start sets it again.
    static inline bool isGameStarted = false;   // the run is going (set by the objective dialog)
    static inline bool isGameComplete = false;  // an outcome has been reached in this run
    static inline bool istimestart = false;     // the clock may run (the final parking bay holds it)

    // --- set in the scene ---
    std::vector<rt::SceneObject*> GameButtons;  // in-play buttons, shown and hidden together
    rt::Text* TimeText = nullptr;
    rt::SceneObject* Timebar = nullptr;
    float LevelTime = 0;    // the level's time allowance, seconds
    float currentTime = 0;  // remaining time, seconds
    rt::SceneObject* GameCompleteDialog = nullptr;
    rt::SceneObject* GameFailDialog = nullptr;
    rt::Text* RewardText = nullptr;  // the score during play, the new cash total at an outcome
    rt::Text* Hints = nullptr;
    rt::AudioSource* audio = nullptr;  // the level music, found at scene start
    rt::SceneObject* pausedialouge = nullptr;
    rt::SceneObject* parkingPosParent = nullptr;
    int32_t Target_No_Of_Object = 0;  // hidden objects in the level minus one
    int32_t TotalHints = 0;           // hints granted each time the level starts
    rt::SceneObject* VideoBtn = nullptr;
    rt::Text* FoundObjectText = nullptr;
    rt::SceneObject* MoveTouch = nullptr;
    rt::SceneObject* TurnAndLookAround = nullptr;
    int32_t Score = 0;  // the level's score; after an outcome, the new cash total
    rt::SceneObject* waitImg = nullptr;

    // Declared for the scenes; nothing in the level depends on them.
    rt::SceneObject* HintBtn = nullptr;
    rt::SceneObject* Sound = nullptr;
    int32_t MusicControl = 0;
    int32_t settingControl = 0;
    rt::Text* busSpeedText = nullptr;
    float BusSpeed = 0;
    rt::SceneObject* Matrics = nullptr;
    int32_t mycount = 0;
    int32_t MatricsControlStored = 0;
    rt::SceneObject* skipBtn = nullptr;
    rt::SceneObject* rend = nullptr;
    float scaleY = 0;

    void Start() override;
    void Update() override;

    // Whole minutes, " : ", and the seconds in two digits: 125.7 -> "2 : 05".
    static std::string ToMinuteSeconds(float time);

    void ShowGameOver();
    void Wait_Img_Fun();
    void ShowAdGameOver();
    void GameOVER_Dialouge();

    void ShowGameComplete();
    void Wait_Img_FunComp();
    void ShowAdGameComplete();
    void GameComplete_Dialouge();

    void HideGameButtons();
    void ShowGameButtons();
    void pausebuttonclicked();
    void VideoButtonClicked();

private:
    void PointFollowCamera();
    void ApplySettings();
    void SetGameButtonsShown(bool shown);
    // Adds the level's score to the stored cash: `Score` and its label become the new total.
    void BankScore();
    // Steps of both outcome sequences: the in-play buttons go and the music gives way to the
    // outcome's sound; the wait image; the outcome image off and an interstitial; the dialog
    // with the game frozen.
    void EndRunSounds(rt::AudioSource* outcomeSound);
    void ShowWaitImage(std::string_view nextStep);
    void ShowOutcomeAd(rt::Image* outcomeImage, std::string_view nextStep);
    void ShowOutcomeDialog(rt::SceneObject* dialog);

    rt::AudioSource* completeSound_ = nullptr;
    rt::AudioSource* failSound_ = nullptr;
    rt::AudioSource* click_ = nullptr;
    rt::Image* completeImage_ = nullptr;
    rt::Image* failedImage_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
};
