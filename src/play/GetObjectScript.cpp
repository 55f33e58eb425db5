#include "play/GetObjectScript.h"

#include <algorithm>

#include "level/Cash.h"
#include "level/FinalPosScriptNew.h"
#include "level/GameplayScript.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(GetObjectScript) {
    c.Field("Target1", &GetObjectScript::Target1);
    c.Field("ScorePopUp", &GetObjectScript::ScorePopUp);
    c.Field("AddScoreText", &GetObjectScript::AddScoreText);
    c.Op("hideAddScoreText", &GetObjectScript::hideAddScoreText);
    c.Op("PopUp", &GetObjectScript::PopUp);
    c.Op("AdOnFail", &GetObjectScript::AdOnFail);
    c.Op("GameFail", &GetObjectScript::GameFail);
    c.Op("AdOnComplete", &GetObjectScript::AdOnComplete);
    c.Op("GameComplete", &GetObjectScript::GameComplete);
    c.Op("ShowGame", &GetObjectScript::ShowGame);
}

std::vector<GetObjectScript*>& GetObjectScript::Instances() {
    static std::vector<GetObjectScript*> instances;
    return instances;
}

int GetObjectScript::TargetIndex(std::string_view tag) {
    for (size_t i = 0; i < kTargetNames.size(); ++i)
        if (tag == kTargetNames[i]) return int(i);
    return -1;
}

const GetObjectScript* GetObjectScript::FirstActive() {
    for (const GetObjectScript* s : Instances())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

void GetObjectScript::Awake() {
    // The previous scene's objects are all gone when the first one of a new scene wakes.
    if (Instances().empty()) resetPending_ = true;
    Instances().push_back(this);
}

void GetObjectScript::OnDestroy() { std::erase(Instances(), this); }

void GetObjectScript::Start() {
    controller_ = engine().FindObjectOfType<GameplayScript>();
    finish_ = engine().FindObjectOfType<FinalPosScriptNew>();
    adverts_ = engine().Get<rt::Adverts>();
    totalObjectToFount = controller_ ? controller_->Target_No_Of_Object : 0;
    // Once per scene, so that an object shown later in the level does not undo the finds.
    if (resetPending_) ResetLevel();
}

// The stored cash is the player's savings: it is kept and shown, never wiped.
void GetObjectScript::ResetLevel() {
    resetPending_ = false;
    FoundHiddenObj = 0;
    WrongHit = 0;
    Score = store().GetInt(keys::kUserCash, 0);
    if (controller_) level::SetLabel(controller_->RewardText, " " + std::to_string(Score));
    // The controller may have shown the last level's count before this reset.
    ShowFoundCount(0);
    ArmFinalFind();
}

void GetObjectScript::OnTap() {
    if (level::GameFrozen(engine())) return;  // a tap on the paused level finds nothing
    const std::string& tag = object()->tag();
    if (tag != Target1) {
        // With only the last target left (the final find armed) a wrong tap does nothing.
        if (!isGameComp) WrongTap();
        return;
    }
    int entry = TargetIndex(tag);
    // A target outside the ten names is never counted, so it never completes the level.
    if (isGameComp && entry >= 0)
        FinalFind(entry);
    else
        Find(entry);
}

void GetObjectScript::Find(int entry) {
    PayReward();
    level::Show(AddScoreText, true);
    Invoke("hideAddScoreText", kAddScoreTextSeconds);
    if (entry >= 0) {
        TickEntry(entry);
        ++FoundHiddenObj;
        ShowFoundCount(FoundHiddenObj);
        object()->SetActive(false);  // found: it cannot be tapped again
    }
    log().Info(std::to_string(FoundHiddenObj));
    if (entry >= 0) ArmFinalFind();
}

// The last target: the list and the counter show it found, and the level completes.
void GetObjectScript::FinalFind(int entry) {
    TickEntry(entry);
    log().Info("here i am");
    ShowFoundCount(FoundHiddenObj + 1);
    PayReward();
    object()->SetActive(false);
    Invoke("AdOnComplete", kOutcomeSeconds);
}

void GetObjectScript::WrongTap() {
    level::Show(ScorePopUp, true);
    Invoke("PopUp", kPopUpSeconds);
    if (WrongHit < kForgivenWrongTaps)
        ++WrongHit;
    else
        Invoke("AdOnFail", kOutcomeSeconds);  // the third wrong tap and every later one
}

void GetObjectScript::PayReward() {
    Score = store().GetInt(keys::kUserCash, 0);
    store().SetInt(keys::kUserCash, SaturatingAdd(Score, kFindReward));
    std::string text = " " + std::to_string(store().GetInt(keys::kUserCash, 0));
    log().Info(text);
    if (controller_) level::SetLabel(controller_->RewardText, std::move(text));
}

void GetObjectScript::TickEntry(int entry) {
    rt::SceneObject* listEntry = engine().Find(kTargetNames[size_t(entry)]);
    level::Show(level::FirstChild(listEntry), true);
}

void GetObjectScript::ShowFoundCount(int32_t found) {
    if (!controller_) return;
    level::SetLabel(controller_->FoundObjectText,
                    std::to_string(found) + "/" + std::to_string(int64_t(totalObjectToFount) + 1));
}

void GetObjectScript::ArmFinalFind() { isGameComp = FoundHiddenObj >= totalObjectToFount; }

void GetObjectScript::hideAddScoreText() { level::Show(AddScoreText, false); }

void GetObjectScript::PopUp() { level::Show(ScorePopUp, false); }

void GetObjectScript::CloseRun() {
    isGameComp = false;
    store().SetInt(keys::kTotalScore, store().GetInt(keys::kUserCash, 0));
}

void GetObjectScript::ShowInterstitial() {
    if (adverts_) adverts_->ShowInterstitial();
}

void GetObjectScript::AdOnFail() {
    ShowInterstitial();
    CloseRun();
    Invoke("GameFail", kOutcomeSeconds);
}

void GetObjectScript::GameFail() {
    if (controller_) controller_->ShowGameOver();
}

void GetObjectScript::AdOnComplete() {
    CloseRun();
    // The finish line's own completion: an interstitial, then the level controller 2 s later.
    if (finish_) {
        finish_->AdOnComplete();
        return;
    }
    ShowInterstitial();
    Invoke("GameComplete", kOutcomeSeconds);
}

void GetObjectScript::GameComplete() {
    if (controller_) controller_->ShowGameComplete();
}

rt::Routine GetObjectScript::ShowGame() {
    Invoke("GameComplete", kOutcomeSeconds);
    co_await rt::WaitSeconds(kOutcomeSeconds);
}
