// The character roster and the objective dialog with its tutorial.
#include "LevelFixture.h"

namespace {

using level_test::LevelFixture;

// Checks character selection and the dialog's timed tutorial. The helpers gather the signs that
// change together, so that each step of the timeline is compared as a whole state and a panel left
// showing is noticed.
class ObjectiveDialogTest : public LevelFixture {
protected:
    bool Runs(int n) { return Runner(n)->GetComponent<rt::Animator>()->GetBool("run"); }
    // The first panel's name carries no number, while the others end in 2 and 3.
    bool TutorialShown(int panel) { return Shown(panel == 1 ? "UI/Tutorial" : "UI/Tutorial" + std::to_string(panel)); }
    void ExpectPanels(bool t1, bool t2, bool t3, bool skip) {
        EXPECT_EQ(TutorialShown(1), t1);
        EXPECT_EQ(TutorialShown(2), t2);
        EXPECT_EQ(TutorialShown(3), t3);
        EXPECT_EQ(Shown("UI/Skip"), skip);
    }
    // Looks at the flag, the animation and the body together, and at Runner1 only, so it suits
    // tests that leave the selection at its default.
    void ExpectRunStarted(bool started) {
        EXPECT_EQ(GameplayScript::isGameStarted, started);
        EXPECT_EQ(Runs(1), started);
        EXPECT_EQ(Shown("Characters/Runner1/Body"), started);
    }
    // Sets the stored level number and the scene name together, so both say level 1.
    void OpenLevelOne() {
        store().SetInt("CurrentLevel", 1);
        OpenLevel({}, "Level1");
    }
};

TEST_F(ObjectiveDialogTest, OnlyTheSelectedCharacterIsShownAndRunsOnOk) {
    struct Case {
        int selected;  // 0: never written
        int plays;
    };
    // A choice the roster has no character for (never written by the garage) plays the first.
    for (const Case& c : {Case{3, 3}, Case{0, 1}, Case{4, 4}, Case{7, 1}, Case{-1, 1}}) {
        SCOPED_TRACE("SelectedBus " + std::to_string(c.selected));
        FreshEngine();
        if (c.selected) store().SetInt("SelectedBus", c.selected);
        OpenLevel();
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(Runner(n)->activeSelf(), n == c.plays) << n;
        EXPECT_EQ(objective().currentPlayer, c.plays);
        EXPECT_EQ(objective().Player, Runner(c.plays));

        StartRun();
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(Runs(n), n == c.plays) << n;
        EXPECT_TRUE(Shown("Characters/Runner" + std::to_string(c.plays) + "/Body"));
        EXPECT_TRUE(GameplayScript::isGameStarted);
    }
}

TEST_F(ObjectiveDialogTest, SceneStartPointsTheCameraAndLogs) {
    // Loaded without OpenLevel because the controller has to be switched off before the first
    // frame, in which both scripts would set the target.
    LoadJson(level_test::LevelSceneJson(), "Level3");
    controller().SetEnabled(false);  // the controller points the camera too
    Frame(kFrame);
    EXPECT_EQ(Comp<rt::FollowCamera>("Camera")->target(), Obj("CameraSpot"));
    EXPECT_TRUE(log().Contains("here in objective"));
}

TEST_F(ObjectiveDialogTest, OkShowsTheGameButtonsHidesTheDialogAndStartsTheRun) {
    OpenLevel();
    EXPECT_TRUE(Shown("UI/Objective"));
    StartRun();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(Shown("UI/PauseBtn"));
    EXPECT_TRUE(Shown("UI/VideoBtn"));
    EXPECT_FALSE(Shown("UI/Objective"));
    ExpectRunStarted(true);
    ExpectPanels(false, false, false, false);
    // Hiding the dialog is not final: it can be brought back after the run has started.
    objective().ShowObjectiveDialog();
    EXPECT_TRUE(Shown("UI/Objective"));
}

// The first two panels last 4 s each and the third 2 s, so they change at 4 s and 8 s and the run
// starts at 10 s. The game buttons appear at once, but the runner and the clock wait for the end.
// The upper bounds grow by a millisecond a step to allow for small delays adding up.
TEST_F(ObjectiveDialogTest, TutorialOnLevelOnePlaysItsPanelsThenStartsTheRun) {
    OpenLevelOne();
    EXPECT_EQ(ObjectiveDialogScript::tutorialState(), 1) << "a new run of the program";
    double t0 = engine().time().time;
    StartRun();
    EXPECT_EQ(ObjectiveDialogScript::tutorialState(), 2);
    EXPECT_TRUE(Shown("UI/PauseBtn"));
    EXPECT_FALSE(Shown("UI/Objective"));
    ExpectPanels(true, false, false, true);
    ExpectRunStarted(false);

    AdvanceTo(t0, 3.999);
    ExpectPanels(true, false, false, true);
    AdvanceTo(t0, 4.001);
    ExpectPanels(false, true, false, true);
    AdvanceTo(t0, 7.999);
    ExpectPanels(false, true, false, true);
    AdvanceTo(t0, 8.002);
    ExpectPanels(false, false, true, true);
    AdvanceTo(t0, 9.999);
    ExpectRunStarted(false);
    EXPECT_EQ(controller().currentTime, 90.0f) << "the clock waits for the tutorial";
    AdvanceTo(t0, 10.003);
    ExpectPanels(false, false, false, false);
    ExpectRunStarted(true);
}

TEST_F(ObjectiveDialogTest, TutorialPlaysOncePerRunOfTheProgram) {
    OpenLevelOne();
    StartRun();
    // Eleven seconds takes the first tutorial past its 10 s end.
    Advance(11);
    ASSERT_TRUE(GameplayScript::isGameStarted);

    // No new engine or reset comes in between, so the static tutorial state stays as the first run
    // left it and the dialog goes straight to the run.
    OpenLevelOne();  // level 1 again, in the same run of the program
    StartRun();
    ExpectPanels(false, false, false, false);
    ExpectRunStarted(true);
}

TEST_F(ObjectiveDialogTest, NoTutorialAwayFromLevelOne) {
    // Level 0 stands for no stored number, which does not count as level 1. The state stays at 1
    // in each case, so the tutorial is not used up by playing other levels.
    for (int level : {0, 2, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        FreshEngine();
        if (level) store().SetInt("CurrentLevel", level);
        OpenLevel();
        StartRun();
        ExpectPanels(false, false, false, false);
        ExpectRunStarted(true);
        EXPECT_EQ(ObjectiveDialogScript::tutorialState(), 1);
    }
}

TEST_F(ObjectiveDialogTest, SkipDuringTheTutorialStartsTheRunAtOnce) {
    // One moment within each panel: 1 s falls in the first, 5 s in the second and 9 s in the
    // third.
    for (double skipAt : {1.0, 5.0, 9.0}) {
        SCOPED_TRACE("skip after " + std::to_string(skipAt) + " s");
        FreshEngine();
        // The tutorial state outlives the engine, so without this reset only the first case would
        // show any panels.
        ObjectiveDialogScript::ResetTutorialState();
        OpenLevelOne();
        double t0 = engine().time().time;
        StartRun();
        AdvanceTo(t0, skipAt);
        objective().skipBtnClicked();
        ExpectPanels(false, false, false, false);
        ExpectRunStarted(true);
        // Twelve seconds outlasts the whole 10 s timeline, so any step still pending would have
        // shown its panel by then.
        Advance(12);  // none of the cancelled steps comes back
        ExpectPanels(false, false, false, false);
        EXPECT_LT(controller().currentTime, 90.0f);
    }
}

TEST_F(ObjectiveDialogTest, SkipOutsideTheTutorialOnlyHidesThePanels) {
    OpenLevel();
    // The panels are switched on by hand, since no tutorial is running that would show them.
    // Skipping must then hide them without starting the run or closing the dialog.
    for (auto* path : {"UI/Tutorial", "UI/Tutorial2", "UI/Tutorial3", "UI/Skip"}) Obj(path)->SetActive(true);
    objective().skipBtnClicked();
    ExpectPanels(false, false, false, false);
    ExpectRunStarted(false);
    EXPECT_TRUE(Shown("UI/Objective"));
}

}  // namespace
