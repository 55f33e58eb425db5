/*
 * Holds a level at its objective until OK, then sets the shared GameplayScript::isGameStarted,
 * without which the level's clock does not move. OkButtonClicked goes straight to StartRun or
 * begins the tutorial, whose Hide steps swap panels and schedule one another by name.
 * HideTutorial3 and skipBtnClicked both leave the tutorial through StartRun. tutorialPlaying_
 * belongs to this scene's object, while the static Tut survives a reload, so restarting level 1
 * skips the tutorial.
 */
#include "level/ObjectiveDialogScript.h"

#include "level/GameplayScript.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "level/MyVehicleMenager.h"
#include "engine/anim/Animation.h"
#include "engine/anim/FollowCamera.h"

namespace {
constexpr const char* kRunParameter = "run";
// With no level number stored, 0 differs from kTutorialLevel and no tutorial plays.
constexpr int kCurrentLevelDefault = 0;
}  // namespace

RT_REGISTER(ObjectiveDialogScript) {
    c.Field("player", &ObjectiveDialogScript::player);
    c.Field("ObjectiveDialog", &ObjectiveDialogScript::ObjectiveDialog);
    c.Field("Tutorial", &ObjectiveDialogScript::Tutorial);
    c.Field("Tutorial2", &ObjectiveDialogScript::Tutorial2);
    c.Field("Tutorial3", &ObjectiveDialogScript::Tutorial3);
    c.Field("skipBtn", &ObjectiveDialogScript::skipBtn);
    c.Op("ShowObjectiveDialog", &ObjectiveDialogScript::ShowObjectiveDialog);
    c.Op("HideObjectiveDialog", &ObjectiveDialogScript::HideObjectiveDialog);
    c.Op("OkButtonClicked", &ObjectiveDialogScript::OkButtonClicked);
    c.Op("skipBtnClicked", &ObjectiveDialogScript::skipBtnClicked);
    c.Op("HideTutorial", &ObjectiveDialogScript::HideTutorial);
    c.Op("HideTutorial2", &ObjectiveDialogScript::HideTutorial2);
    c.Op("HideTutorial3", &ObjectiveDialogScript::HideTutorial3);
}

void ObjectiveDialogScript::Start() {
    controller_ = engine().FindObjectOfType<GameplayScript>();
    click_ = level::FindClickSound(engine());
    auto* roster = engine().FindObjectOfType<MyVehicleMenager>();
    // Without a roster the count of 0 yields character 1 and Player stays null, which StartRun
    // allows for.
    currentPlayer = level::SelectedCharacter(store(), roster ? roster->characters.size() : 0);
    Player = roster ? level::CharacterEntry(roster->characters, currentPlayer) : nullptr;
    if (auto* camera = engine().FindObjectOfType<rt::FollowCamera>()) camera->SetTarget(player);
    log().Info("here in objective");
}

void ObjectiveDialogScript::ShowObjectiveDialog() { level::Show(ObjectiveDialog, true); }
void ObjectiveDialogScript::HideObjectiveDialog() { level::Show(ObjectiveDialog, false); }

void ObjectiveDialogScript::OkButtonClicked() {
    level::Play(click_);
    if (controller_) controller_->ShowGameButtons();
    HideObjectiveDialog();
    bool firstLevel = store().GetInt(keys::kCurrentLevel, kCurrentLevelDefault) == kTutorialLevel;
    if (firstLevel && Tut == kTutorialPending) {
        // Marked as shown when it begins, so a tutorial that is skipped or cut off by a restart
        // does not play again.
        Tut = kTutorialShown;
        tutorialPlaying_ = true;
        level::Show(Tutorial, true);
        level::Show(skipBtn, true);
        Invoke("HideTutorial", kTutorialSeconds);
        // isGameStarted is still false here, so the level's time does not run down behind the
        // panels.
        return;
    }
    StartRun();
}

void ObjectiveDialogScript::StartRun() {
    if (Player) {
        if (auto* animator = Player->GetComponent<rt::Animator>()) animator->SetBool(kRunParameter, true);
    }
    level::Show(level::FirstChild(Player), true);
    // Set even when there is no character object, so the clock starts regardless.
    GameplayScript::isGameStarted = true;
}

void ObjectiveDialogScript::HideTutorial() {
    level::Show(Tutorial, false);
    level::Show(Tutorial2, true);
    Invoke("HideTutorial2", kTutorial2Seconds);
}

void ObjectiveDialogScript::HideTutorial2() {
    level::Show(Tutorial2, false);
    level::Show(Tutorial3, true);
    Invoke("HideTutorial3", kTutorial3Seconds);
}

// The tutorial is over: its last panel and the skip button go, and the run starts.
void ObjectiveDialogScript::HideTutorial3() {
    HideTutorialPanels();
    tutorialPlaying_ = false;
    StartRun();
}

void ObjectiveDialogScript::HideTutorialPanels() {
    for (rt::SceneObject* panel : {Tutorial, Tutorial2, Tutorial3, skipBtn}) level::Show(panel, false);
}

// Skipping the tutorial starts the run at once; outside the tutorial it only clears the panels.
void ObjectiveDialogScript::skipBtnClicked() {
    // A HideTutorial still pending would otherwise bring up the second panel after the skip, and
    // the chain would end in a second StartRun.
    CancelInvoke();
    HideTutorialPanels();
    if (!tutorialPlaying_) return;
    tutorialPlaying_ = false;
    StartRun();
}
