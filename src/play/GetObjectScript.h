#pragma once
// A tappable hidden object. An object whose tag equals its `Target1` is a target: tapping it
// pays 100 cash, ticks its entry in the on-screen list ("One" ... "Ten", the tick being the
// entry's first child), advances the found counter and hides it. Any other object carrying
// the script is a decoy: tapping it shows a warning, and the third wrong tap and every later
// one fails the level. Finding the last target completes the level.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Adverts.h"
#include "engine/core/Registry.h"

class GameplayScript;
class FinalPosScriptNew;

class GetObjectScript : public rt::Script {
    RT_COMPONENT(GetObjectScript)
public:
    static constexpr int32_t kFindReward = 100;
    static constexpr float kAddScoreTextSeconds = 2.0f;
    static constexpr float kPopUpSeconds = 2.0f;
    static constexpr float kOutcomeSeconds = 2.0f;  // from the last tap to the hand-over
    static constexpr int32_t kForgivenWrongTaps = 2;
    // The tags that count, in the order they are matched; each names its list entry.
    static constexpr std::array<const char*, 10> kTargetNames = {"One", "Two",   "Three", "Four", "Five",
                                                                 "Six", "Seven", "Eight", "Nine", "Ten"};

    // --- set in the scene ---
    std::string Target1;                      // the tag that makes this object a target
    rt::SceneObject* ScorePopUp = nullptr;    // the wrong-tap warning
    rt::SceneObject* AddScoreText = nullptr;  // "cash added", shown for 2 s after a find

    int32_t totalObjectToFount = 0;  // the controller's Target_No_Of_Object, at scene start

    // Process-wide, shared by every hidden object.
    static inline int32_t FoundHiddenObj = 0;  // targets found in this level
    // Armed while exactly the last target is left: its find completes the level.
    static inline bool isGameComp = false;

    void Awake() override;
    void Start() override;
    void OnTap() override;
    void OnDestroy() override;

    void hideAddScoreText();
    void PopUp();
    void AdOnFail();
    void GameFail();
    void AdOnComplete();
    void GameComplete();
    rt::Routine ShowGame();

    // The index of `tag` in kTargetNames, or -1.
    static int TargetIndex(std::string_view tag);
    // The first hidden object, in creation order, that is active in the scene; nullptr when
    // none is left.
    static const GetObjectScript* FirstActive();

private:
    // Process-wide.
    static inline int32_t WrongHit = 0;  // 0 .. kForgivenWrongTaps
    static inline int32_t Score = 0;     // working copy of the stored cash
    // The first hidden object of a newly loaded scene resets the shared counters.
    static inline bool resetPending_ = true;
    static std::vector<GetObjectScript*>& Instances();

    void ResetLevel();
    void Find(int entry);
    void FinalFind(int entry);
    void WrongTap();
    // Adds the reward to the stored cash and shows the new total on the reward label.
    void PayReward();
    void TickEntry(int entry);
    void ShowFoundCount(int32_t found);
    void ArmFinalFind();
    // Both outcomes: clear the arming and copy the stored cash into "TotalScore".
    void CloseRun();
    void ShowInterstitial();

    GameplayScript* controller_ = nullptr;
    FinalPosScriptNew* finish_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
};
