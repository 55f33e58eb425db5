/*
 * Runs one level from its start to its outcome dialog. Start resets the process-wide run flags,
 * the clock and the score, and leaves the run waiting until ObjectiveDialogScript sets
 * isGameStarted; from then on Update takes each frame's time off the clock and adds to the score.
 * Time running out leads to ShowGameOver, and ShowGameComplete is the other outcome. Each closes
 * the run through isGameComplete, banks the score and passes the next step's name to Invoke. Those
 * delays count game time, so the time scale has to stay above zero until ShowOutcomeDialog sets it
 * to 0.
 */
#include "level/GameplayScript.h"

#include <cmath>
#include <string_view>

#include "level/Cash.h"
#include "level/FinalPosScriptNew.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "level/MyVehicleMenager.h"
#include "level/PauseMenuScript.h"
#include "level/PlayerFallenScript.h"
#include "engine/anim/FollowCamera.h"
#include "play/GetObjectScript.h"
#include "engine/services/Quality.h"

namespace {
// Scene objects the controller finds by name when the level starts.
constexpr const char* kMusicObject = "GPSound";
constexpr const char* kCompleteSoundObject = "LevelCompleteSound";
// Spelled with a small s, unlike the complete sound. The text has to match the scene object's
// name: a failed lookup leaves the pointer null, and level::Play then skips the sound without any
// message.
constexpr const char* kFailSoundObject = "LevelFailsound";
constexpr const char* kCompleteImageObject = "CompleteImage";
constexpr const char* kFailedImageObject = "FailedImage";

// The score grows each frame by the game clock's whole tens of seconds.
constexpr double kScoreClockSeconds = 10.0;
constexpr int kSecondsPerMinute = 60;
}  // namespace

// The Invoke calls below pass their next step by these same Op spellings, so renaming a step means
// changing both places. audio and Score are not listed, because Start finds the one and zeroes the
// other.
RT_REGISTER(GameplayScript) {
    c.Field("GameButtons", &GameplayScript::GameButtons);
    c.Field("TimeText", &GameplayScript::TimeText);
    c.Field("Timebar", &GameplayScript::Timebar);
    c.Field("LevelTime", &GameplayScript::LevelTime);
    c.Field("currentTime", &GameplayScript::currentTime);
    c.Field("GameCompleteDialog", &GameplayScript::GameCompleteDialog);
    c.Field("GameFailDialog", &GameplayScript::GameFailDialog);
    c.Field("RewardText", &GameplayScript::RewardText);
    c.Field("Hints", &GameplayScript::Hints);
    c.Field("pausedialouge", &GameplayScript::pausedialouge);
    c.Field("parkingPosParent", &GameplayScript::parkingPosParent);
    c.Field("Target_No_Of_Object", &GameplayScript::Target_No_Of_Object);
    c.Field("TotalHints", &GameplayScript::TotalHints);
    c.Field("VideoBtn", &GameplayScript::VideoBtn);
    c.Field("FoundObjectText", &GameplayScript::FoundObjectText);
    c.Field("MoveTouch", &GameplayScript::MoveTouch);
    c.Field("TurnAndLookAround", &GameplayScript::TurnAndLookAround);
    c.Field("waitImg", &GameplayScript::waitImg);
    c.Field("HintBtn", &GameplayScript::HintBtn);
    c.Field("busSpeedText", &GameplayScript::busSpeedText);
    c.Field("BusSpeed", &GameplayScript::BusSpeed);
    c.Field("Matrics", &GameplayScript::Matrics);
    c.Field("mycount", &GameplayScript::mycount);
    c.Field("MatricsControlStored", &GameplayScript::MatricsControlStored);
    c.Field("skipBtn", &GameplayScript::skipBtn);
    c.Field("rend", &GameplayScript::rend);
    c.Field("scaleY", &GameplayScript::scaleY);
    c.Op("ShowGameOver", &GameplayScript::ShowGameOver);
    c.Op("Wait_Img_Fun", &GameplayScript::Wait_Img_Fun);
    c.Op("ShowAdGameOver", &GameplayScript::ShowAdGameOver);
    c.Op("GameOVER_Dialouge", &GameplayScript::GameOVER_Dialouge);
    c.Op("ShowGameComplete", &GameplayScript::ShowGameComplete);
    c.Op("Wait_Img_FunComp", &GameplayScript::Wait_Img_FunComp);
    c.Op("ShowAdGameComplete", &GameplayScript::ShowAdGameComplete);
    c.Op("GameComplete_Dialouge", &GameplayScript::GameComplete_Dialouge);
    c.Op("HideGameButtons", &GameplayScript::HideGameButtons);
    c.Op("ShowGameButtons", &GameplayScript::ShowGameButtons);
    c.Op("pausebuttonclicked", &GameplayScript::pausebuttonclicked);
    c.Op("VideoButtonClicked", &GameplayScript::VideoButtonClicked);
}

// ---- scene start ----

void GameplayScript::Start() {
    adverts_ = engine().Get<rt::Adverts>();
    click_ = level::FindClickSound(engine());
    // A name the scene does not have gives null here, and the level helpers skip null, so a level
    // without a fail image, for example, still goes through the whole sequence to its dialog.
    completeSound_ = level::FindComponent<rt::AudioSource>(engine(), kCompleteSoundObject);
    failSound_ = level::FindComponent<rt::AudioSource>(engine(), kFailSoundObject);
    completeImage_ = level::FindComponent<rt::Image>(engine(), kCompleteImageObject);
    failedImage_ = level::FindComponent<rt::Image>(engine(), kFailedImageObject);

    PointFollowCamera();
    store().SetInt(keys::kUserHints, SaturatingAdd(store().GetInt(keys::kUserHints, 0), TotalHints));
    // The hidden objects keep this count current from their first find on.
    level::SetLabel(FoundObjectText, std::to_string(GetObjectScript::FoundHiddenObj) + "/" +
                                         std::to_string(SaturatingAdd(Target_No_Of_Object, 1)));
    Sound = engine().Find(kMusicObject);
    audio = Sound ? Sound->GetComponent<rt::AudioSource>() : nullptr;
    MusicControl = 1;
    settingControl = 1;

    // These flags are static and outlive the scene, so a restart would otherwise begin with
    // isGameComplete still true and both outcomes would return at once.
    isGameStarted = false;
    isGameComplete = false;
    // The finish and fall flags describe this run too; a level without a finish or a pit
    // must not inherit them from the level before.
    FinalPosScriptNew::isGameComp = false;
    PlayerFallenScript::isGameFail = false;
    HideGameButtons();
    istimestart = true;
    currentTime = LevelTime;
    // Has to follow the lookup of audio above: with a null source the stored music setting is not
    // applied.
    ApplySettings();
    Score = 0;
    // A level left before any outcome therefore leaves 0 here, not the score of the level before.
    store().SetInt(keys::kCurrentScore, 0);
}

// The follow camera looks at the first child of the selected character.
void GameplayScript::PointFollowCamera() {
    // ObjectiveDialogScript::Start sets a follow camera's target as well, so the later of the two
    // calls decides what the camera looks at.
    auto* camera = engine().FindObjectOfType<rt::FollowCamera>();
    auto* roster = engine().FindObjectOfType<MyVehicleMenager>();
    if (!camera || !roster) return;
    int32_t selected = level::SelectedCharacter(store(), roster->characters.size());
    // The nested helpers pass null along: an empty roster, an unset entry or a character without
    // children all end in a null child, and the camera keeps its present target.
    rt::SceneObject* child = level::FirstChild(level::CharacterEntry(roster->characters, selected));
    if (child) camera->SetTarget(child);
}

void GameplayScript::ApplySettings() {
    level::ApplyMusicSetting(store(), audio);

    auto* quality = engine().Get<rt::Quality>();
    if (!quality) return;
    // A stored 3 picks preset 5 and a missing key picks preset 0; a code such as 7 comes back as
    // -1 and leaves the present preset in force.
    int level = keys::QualityForGraphics(store().GetInt(keys::kGraphicsControls, keys::kDefaultGraphics));
    if (level >= 0) quality->SetLevel(level);
}

// ---- the clock ----

void GameplayScript::Update() {
    if (!isGameStarted) return;
    // The value before this frame's step decides the branch. With 0.01 s left and a 0.016 s frame,
    // this frame stores -0.006 and shows "0 : 00", and the next one takes the time-out branch. A
    // false istimestart holds a clock that is still above 0, but the time-out branch does not look
    // at it.
    float t = currentTime;
    if (t > 0 && !PauseMenuScript::isGamePaused && istimestart) {
        currentTime = t - time().deltaTime;
        level::SetLabel(TimeText, ToMinuteSeconds(currentTime));
        // After a fall or at the finish the clock goes on but the score stands still.
        if (PlayerFallenScript::isGameFail || FinalPosScriptNew::isGameComp) return;
        // At 9.9 s on the game clock a frame adds 0, at 37.2 s it adds 3. The gain is per frame,
        // so sixty frames at that point add 180.
        Score = SaturatingAdd(Score, int64_t(std::trunc(time().time / kScoreClockSeconds)));
        level::SetLabel(RewardText, std::to_string(Score));
    } else if (!isGameComplete && t <= 0 && !PauseMenuScript::isGamePaused) {
        // Time out is noticed one frame after the clock first reaches 0.
        ShowGameOver();
    }
}

// A negative or NaN time gives "0 : 00", and 59.9 loses its fraction and gives "0 : 59". The upper
// bound of 2.0e9 lies below the 32-bit limit of 2147483647, because converting a float beyond the
// range of int is undefined.
std::string GameplayScript::ToMinuteSeconds(float time) {
    // Remaining time never shows below zero; the cast is kept inside the integer range.
    float clamped = std::isnan(time) ? 0.0f : std::fmin(std::fmax(time, 0.0f), 2.0e9f);
    int seconds = int(clamped);
    int minutes = seconds / kSecondsPerMinute;
    int rest = seconds % kSecondsPerMinute;
    return std::to_string(minutes) + (rest <= 9 ? " : 0" : " : ") + std::to_string(rest);
}

// ---- outcomes ----

void GameplayScript::BankScore() {
    // With 500 in the store and a score of 120, Score, the label and the stored cash all become
    // 620. A second call would add that total to itself and store 1240, which is why both outcomes
    // check isGameComplete before they get here.
    Score = SaturatingAdd(store().GetInt(keys::kUserCash, 0), Score);
    level::SetLabel(RewardText, std::to_string(Score));
    store().SetInt(keys::kUserCash, Score);
}

// The steps both outcome sequences share, in the order each sequence takes them.
void GameplayScript::EndRunSounds(rt::AudioSource* outcomeSound) {
    HideGameButtons();
    level::Stop(audio);
    level::Play(outcomeSound);
}

// nextStep has to be one of the registered Op names; it is what tells the two outcome sequences
// apart from here on.
void GameplayScript::ShowWaitImage(std::string_view nextStep) {
    level::Show(waitImg, true);
    Invoke(nextStep, kAdDelay);
}

void GameplayScript::ShowOutcomeAd(rt::Image* outcomeImage, std::string_view nextStep) {
    level::SwitchImage(outcomeImage, false);
    // The dialog is scheduled before the advert is requested and does not depend on it, so the
    // sequence also reaches its dialog when there is no advert service.
    Invoke(nextStep, kDialogDelay);
    if (adverts_) adverts_->ShowInterstitial();
}

void GameplayScript::ShowOutcomeDialog(rt::SceneObject* dialog) {
    level::Show(waitImg, false);
    level::Show(dialog, true);
    // Freezing comes last in the chain, since no delayed step is left that needs game time to
    // pass.
    engine().SetTimeScale(0);
}

// A run banks its score once: after the first outcome, later ones do nothing.
void GameplayScript::ShowGameOver() {
    if (isGameComplete) return;
    level::SwitchImage(failedImage_, true);
    // Must come before BankScore, which replaces Score with the cash total; the outcome dialogs
    // read the level's own score from this key.
    store().SetInt(keys::kCurrentScore, Score);
    isGameComplete = true;
    EndRunSounds(failSound_);
    BankScore();
    Invoke("Wait_Img_Fun", kWaitImageDelay);
}

void GameplayScript::Wait_Img_Fun() { ShowWaitImage("ShowAdGameOver"); }
void GameplayScript::ShowAdGameOver() { ShowOutcomeAd(failedImage_, "GameOVER_Dialouge"); }
void GameplayScript::GameOVER_Dialouge() { ShowOutcomeDialog(GameFailDialog); }

void GameplayScript::ShowGameComplete() {
    if (isGameComplete) return;
    level::SwitchImage(completeImage_, true);
    store().SetInt(keys::kCurrentScore, Score);
    int32_t unlocked = store().GetInt(keys::kTotalLevels, keys::kDefaultTotalLevels);
    int32_t current = store().GetInt(keys::kCurrentLevel, keys::kDefaultCurrentLevel);
    BankScore();
    // Only finishing the highest unlocked level opens another: with 3 unlocked, finishing level 3
    // stores 4, while replaying level 2 leaves 3. With neither key stored both read as 1, so the
    // first finish stores 2.
    if (unlocked == current) store().SetInt(keys::kTotalLevels, SaturatingAdd(unlocked, 1));
    isGameComplete = true;
    // Makes Update return on its first line, so clock and score stop during the closing sequence.
    // ShowGameOver leaves this flag alone and relies on isGameComplete to keep a spent clock from
    // ending the run again.
    isGameStarted = false;
    EndRunSounds(completeSound_);
    Invoke("Wait_Img_FunComp", kWaitImageDelay);
}

void GameplayScript::Wait_Img_FunComp() { ShowWaitImage("ShowAdGameComplete"); }
void GameplayScript::ShowAdGameComplete() { ShowOutcomeAd(completeImage_, "GameComplete_Dialouge"); }
void GameplayScript::GameComplete_Dialouge() { ShowOutcomeDialog(GameCompleteDialog); }

// ---- buttons ----

void GameplayScript::SetGameButtonsShown(bool shown) {
    // Unset entries in the list are skipped by level::Show.
    for (rt::SceneObject* button : GameButtons) level::Show(button, shown);
}

void GameplayScript::HideGameButtons() { SetGameButtonsShown(false); }
void GameplayScript::ShowGameButtons() { SetGameButtonsShown(true); }

void GameplayScript::pausebuttonclicked() {
    level::Play(click_);
    int32_t presses = store().GetInt(keys::kAdCallNo, 0);
    engine().SetTimeScale(0);
    // Only the image components of the two touch areas are switched off; the objects themselves
    // stay active.
    for (rt::SceneObject* area : {MoveTouch, TurnAndLookAround})
        if (area) level::SwitchImage(area->GetComponent<rt::Image>(), false);
    level::Show(pausedialouge, true);
    // Every other press, counted across levels and launches, offers a video.
    if (presses % 2 == 0) {
        log().Info("pause video offered");
        if (adverts_ && adverts_->IsReady()) adverts_->ShowVideo();
    }
    // The count goes up whether or not a video was ready: stored values 0, 1, 2 give an offer,
    // none, an offer.
    store().SetInt(keys::kAdCallNo, SaturatingAdd(presses, 1));
}

// The hint is granted only when an advert is ready; otherwise the stored count and its label stay
// as they are and the press only clicks.
void GameplayScript::VideoButtonClicked() {
    if (adverts_ && adverts_->IsReady()) {
        int32_t hints = SaturatingAdd(store().GetInt(keys::kUserHints, 0), 1);
        store().SetInt(keys::kUserHints, hints);
        level::SetLabel(Hints, std::to_string(hints));
        log().Info("video");
        adverts_->ShowVideo();
    }
    // In a level that grants no hints of its own, one press removes the button, whether or not a
    // video was ready.
    if (TotalHints == 0) level::Show(VideoBtn, false);
    level::Play(click_);
}
