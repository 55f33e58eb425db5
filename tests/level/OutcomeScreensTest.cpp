// The finish, the fall and hit detectors, the pause dialog and the two outcome dialogs.
#include "LevelFixture.h"

namespace {

using level_test::LevelFixture;

// The figures are chosen so that the purse tells whether a run was banked: it starts at 500, the
// run scores 120, so 620 means banked once and 740 would mean twice.
class OutcomeScreensTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        store().SetInt("UserCash", 500);
    }
    // Brings a level to the middle of a run. The character must be stored before the level opens,
    // because the scene start reads "SelectedBus". The score is written after the run has started,
    // so the tests know exactly what will be banked.
    void OpenAndRun(int selected = 1) {
        store().SetInt("SelectedBus", selected);
        OpenLevel();
        StartRun();
        controller().Score = 120;
    }
};

TEST_F(OutcomeScreensTest, SceneStartClearsTheDetectorFlags) {
    // These flags are static, so they outlive a scene. They are raised here as an earlier run
    // would leave them, and the scene start has to lower them, or the next run would count as
    // already finished, failed or paused.
    FinalPosScriptNew::isGameComp = true;
    PlayerFallenScript::isGameFail = true;
    PauseMenuScript::isGamePaused = true;
    store().SetInt("SelectedBus", 3);
    OpenLevel();
    EXPECT_FALSE(FinalPosScriptNew::isGameComp);
    EXPECT_FALSE(PlayerFallenScript::isGameFail);
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
    // The pit picks up the selected character at scene start too, which later decides whom a
    // failure acts on.
    EXPECT_EQ(pit().currentPlayer, 3);
}

TEST_F(OutcomeScreensTest, FinishStandsTheRunnerAndCompletesTheLevelOnce) {
    OpenAndRun();
    // The body is switched on first, so finding it hidden afterwards is the work of the finish and
    // not just how the scene began.
    Obj("Characters/Runner1/Body")->SetActive(true);
    finish().OnTriggerEnter(RunnerCollider(1));
    EXPECT_TRUE(Runner(1)->GetComponent<rt::Animator>()->GetBool("idle"));
    EXPECT_FALSE(Shown("Characters/Runner1/Body"));
    EXPECT_TRUE(FinalPosScriptNew::isGameComp);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    // 500 in the purse plus the score of 120.
    EXPECT_EQ(store().GetInt("UserCash"), 620);

    // The same runner crosses again. The raised flag must stop a second completion, which would
    // bring the purse to 740 and play the sound twice.
    finish().OnTriggerEnter(RunnerCollider(1));
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    EXPECT_EQ(Plays("LevelCompleteSound"), 1);
}

TEST_F(OutcomeScreensTest, OnlyTheRunnerTriggersTheDetectors) {
    OpenAndRun();
    Runner(2)->SetTag("Untagged");
    Runner(2)->SetActive(true);
    finish().OnTriggerEnter(RunnerCollider(2));
    pit().OnTriggerEnter(RunnerCollider(2));
    obstacle().OnCollisionEnter(HitBy(2));
    EXPECT_FALSE(FinalPosScriptNew::isGameComp);
    EXPECT_FALSE(PlayerFallenScript::isGameFail);
    EXPECT_FALSE(GameplayScript::isGameComplete);
}

TEST_F(OutcomeScreensTest, AFallDropsTheRunnerAsABodyAndFailsTheLevel) {
    OpenAndRun();
    // The fall works on the runner itself: gravity takes over and the animator lets go of the
    // pose, whereas a hit replaces the runner by a ragdoll.
    pit().OnTriggerEnter(RunnerCollider(1));
    EXPECT_TRUE(log().Contains("here i am"));
    EXPECT_TRUE(PlayerFallenScript::isGameFail);
    EXPECT_TRUE(Runner(1)->GetComponent<rt::Rigidbody>()->useGravity);
    EXPECT_FALSE(Runner(1)->GetComponent<rt::Animator>()->enabled());
    EXPECT_TRUE(ImageOn("FailedImage"));
    // A failed run banks its score as well, 500 + 120.
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    // The view stays above the pit instead of following the runner down.
    EXPECT_FALSE(Comp<rt::FollowCamera>("Camera")->enabled());
}

TEST_F(OutcomeScreensTest, AHitSwapsTheRunnerForItsRagdollWithItsCry) {
    struct Case {
        int character;
        int girlCries, playerCries;
    };
    // Character 2 is the one with the girl's cry; 1, 3 and 4 share the other. Both counts are
    // checked for each character, so a wrong or doubled cry shows up.
    for (const Case& c : {Case{2, 1, 0}, Case{1, 0, 1}, Case{3, 0, 1}, Case{4, 0, 1}}) {
        SCOPED_TRACE("character " + std::to_string(c.character));
        FreshEngine();
        // The purse from SetUp was written before this loop's fresh engine, so each round stores
        // it again to start from 500.
        store().SetInt("UserCash", 500);
        OpenAndRun(c.character);
        rt::SceneObject* runner = Runner(c.character);
        // A spot away from the origin, so that the ragdoll found there later must have been moved
        // to the runner and did not merely stay in its place.
        runner->SetPosition({2.5f, 0, 40});
        obstacle().OnCollisionEnter(HitBy(c.character));
        EXPECT_EQ(Plays("Sounds/MetalHit"), 1);
        EXPECT_EQ(Plays("Sounds/GirlHit"), c.girlCries);
        EXPECT_EQ(Plays("Sounds/PlayerHit"), c.playerCries);
        EXPECT_FALSE(runner->activeSelf());
        // The runner's first child is switched off in its own right, not just hidden through its
        // parent.
        EXPECT_FALSE(runner->GetChild(0)->activeSelf());
        rt::SceneObject* ragdoll = Obj("Ragdolls/Ragdoll" + std::to_string(c.character));
        EXPECT_TRUE(ragdoll->activeSelf());
        EXPECT_EQ(ragdoll->position(), (rt::Vec3{2.5f, 0, 40}));
        // The other three ragdolls must stay hidden; one shown by a wrong index would be caught
        // here.
        for (int other = 1; other <= 4; ++other) {
            if (other != c.character) {
                EXPECT_FALSE(Shown("Ragdolls/Ragdoll" + std::to_string(other)));
            }
        }
        EXPECT_TRUE(GameplayScript::isGameComplete);
        EXPECT_EQ(store().GetInt("UserCash"), 620);
    }
}

TEST_F(OutcomeScreensTest, AFallOrAHitBuzzesThePhoneOnceUnlessVibrationIsOff) {
    struct Case {
        bool fall;
        int stored;  // -1: never written
        long buzzes;
    };
    // An unwritten setting counts as on, like a stored 1; a stored 2 is off. Both kinds of failure
    // are tried with the setting unwritten and with it off.
    for (const Case& c :
         {Case{true, -1, 1}, Case{false, -1, 1}, Case{true, 1, 1}, Case{true, 2, 0}, Case{false, 2, 0}}) {
        SCOPED_TRACE(std::string(c.fall ? "fall" : "hit") + ", stored " + std::to_string(c.stored));
        FreshEngine();
        // The setting goes in before the level opens, and -1 skips the write so that the default
        // is what gets tested.
        if (c.stored >= 0) store().SetInt("Vibration", c.stored);
        // The handler keeps the length of each buzz, while the engine keeps its own count; the two
        // must agree.
        std::vector<float> buzzes;
        engine().SetVibrationHandler([&](float seconds) { buzzes.push_back(seconds); });
        OpenAndRun();
        // The second failure of a run is no new failure.
        for (int i = 0; i < 2; ++i)
            if (c.fall)
                pit().OnTriggerEnter(RunnerCollider(1));
            else
                obstacle().OnCollisionEnter(HitBy(1));
        EXPECT_EQ(long(buzzes.size()), c.buzzes);
        EXPECT_EQ(engine().vibrations(), c.buzzes);
        // With vibration off the list is empty and this loop checks nothing; the counts above
        // cover that case.
        for (float b : buzzes) EXPECT_EQ(b, 0.08f);
    }
}

TEST_F(OutcomeScreensTest, OnlyTheFirstFailureOfARunPlaysItsEffects) {
    // A fall, then an obstacle.
    OpenAndRun();
    // The order matters: the fall comes first, so the hit must leave no trace. The runner stays
    // visible, no ragdoll appears and no metal sounds.
    pit().OnTriggerEnter(RunnerCollider(1));
    obstacle().OnCollisionEnter(HitBy(1));
    EXPECT_EQ(log().Count("here i am"), 1u);
    EXPECT_EQ(Plays("Sounds/MetalHit"), 0);
    EXPECT_TRUE(Runner(1)->activeSelf());
    EXPECT_FALSE(Shown("Ragdolls/Ragdoll1"));
    EXPECT_EQ(Plays("LevelFailsound"), 1);
    EXPECT_EQ(store().GetInt("UserCash"), 620);

    // An obstacle, then a pit, in a new run.
    FreshEngine();
    store().SetInt("UserCash", 500);
    OpenAndRun();
    // Now the hit comes first and the pit must stay silent, which its missing log line shows. Both
    // orders give one fail sound and one banking.
    obstacle().OnCollisionEnter(HitBy(1));
    pit().OnTriggerEnter(RunnerCollider(1));
    EXPECT_FALSE(log().Contains("here i am"));
    EXPECT_EQ(Plays("Sounds/MetalHit"), 1);
    EXPECT_EQ(Plays("LevelFailsound"), 1);
    EXPECT_EQ(store().GetInt("UserCash"), 620);
}

TEST_F(OutcomeScreensTest, TheFinishAfterAFallDoesNotBankAgain) {
    OpenAndRun();
    pit().OnTriggerEnter(RunnerCollider(1));
    finish().OnTriggerEnter(RunnerCollider(1));
    // The finish detector looks at its own flag, so it still fires after a fall. The run has
    // already ended by then, so the purse stays at 620 and no completion picture appears.
    EXPECT_TRUE(FinalPosScriptNew::isGameComp) << "each detector fires once of its kind";
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    EXPECT_FALSE(ImageOn("CompleteImage"));
}

TEST_F(OutcomeScreensTest, AdOnCompleteShowsAnInterstitialAndCompletesTwoSecondsLater) {
    OpenAndRun();
    ads().SetInterstitialLoaded(true);
    // The clock is read before the call, so both checks measure from the moment of the request.
    // They lie a millisecond either side of the two seconds, which pins the delay without relying
    // on an exact hit.
    double t0 = engine().time().time;
    finish().AdOnComplete();
    EXPECT_EQ(ads().interstitialsShown(), 1);
    AdvanceTo(t0, 1.999);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    AdvanceTo(t0, 2.001);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_TRUE(ImageOn("CompleteImage"));
}

TEST_F(OutcomeScreensTest, GameFailEndsTheRunThroughTheController) {
    OpenAndRun();
    // Called directly, this ends the run without a collision. The detector's flag therefore stays
    // down, although the failure picture is up.
    pit().GameFail();
    EXPECT_TRUE(ImageOn("FailedImage"));
    EXPECT_FALSE(PlayerFallenScript::isGameFail);
}

// ---- pause dialog ----

TEST_F(OutcomeScreensTest, PauseFreezesOffersAVideoAndResumeLetsTheClockGoOn) {
    OpenAndRun();
    Frame(kFrame);
    // The clock's reading before the pause is the reference for the frozen frames and for the
    // first frame after resuming.
    float left = controller().currentTime;
    int clicks = Clicks();
    ads().SetVideoReady(true);
    pause().PauseButtonClicked();
    EXPECT_TRUE(PauseMenuScript::isGamePaused);
    EXPECT_TRUE(Shown("UI/PauseMenu"));
    EXPECT_EQ(engine().timeScale(), 0.0f);
    auto lines = log().Texts();
    // Guards the look at the last but one line, which would run off the front of a shorter log.
    ASSERT_GE(lines.size(), 2u);
    // The position of the two lines shows the order: the time scale is already 0 when the video
    // starts.
    EXPECT_EQ(lines[lines.size() - 2], "0") << "the time scale";
    EXPECT_EQ(lines.back(), "advert: video shown");
    EXPECT_EQ(ads().videosShown(), 1);
    ads().Finish(rt::ShowResult::Finished);
    // Frames go on while the game is paused, but at time scale 0 they must take nothing off the
    // level's clock.
    Frames(10, kFrame);
    EXPECT_EQ(controller().currentTime, left);

    pause().ResumeButtonClicked();
    EXPECT_EQ(engine().timeScale(), 1.0f);
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
    EXPECT_FALSE(Shown("UI/PauseMenu"));
    Frame(kFrame);
    // Exactly one frame's worth is gone, so the paused frames were not charged afterwards.
    EXPECT_EQ(controller().currentTime, left - kFrame);

    // Every pause from this dialog offers a video.
    ads().SetVideoReady(true);
    pause().PauseButtonClicked();
    EXPECT_EQ(ads().videosShown(), 2);
    // Pause, resume and the second pause click once each.
    EXPECT_EQ(Clicks() - clicks, 3);
}

TEST_F(OutcomeScreensTest, PauseDialogLeavesByRestartOrHomeWithTheGameRunning) {
    struct Case {
        // A pointer to the member function lets one loop press either button.
        void (PauseMenuScript::*button)();
        const char* scene;
    };
    for (const Case& c : {Case{&PauseMenuScript::RestartButtonClicked, "Level3"},
                          Case{&PauseMenuScript::HomeButtonClicked, "MainMenu"}}) {
        SCOPED_TRACE(c.scene);
        FreshEngine();
        OpenAndRun();
        int clicks = Clicks();
        pause().PauseButtonClicked();
        (pause().*c.button)();
        // The flag and the time scale are put right at the press, before the new scene is loaded;
        // otherwise the next scene would begin frozen.
        EXPECT_FALSE(PauseMenuScript::isGamePaused);
        EXPECT_EQ(engine().timeScale(), 1.0f);
        // No frame has run since the press, so the load is still only asked for.
        EXPECT_EQ(engine().pendingSceneName(), c.scene);
        EXPECT_EQ(Clicks() - clicks, 2);
    }
}

// Leaving the game mid-level pauses it (no video, no click) and keeps it paused on return;
// the screen stays on only while the level's clock runs.
TEST_F(OutcomeScreensTest, GoingToTheBackgroundPausesARunningLevel) {
    // Passes the news to the active scripts, as leaving or returning to the game would.
    auto background = [&](bool away) {
        engine().ForEachActiveScript([&](rt::Script& s) { s.OnApplicationPause(away); });
    };
    OpenAndRun();
    Frame(kFrame);
    EXPECT_TRUE(engine().screenKeptOn());
    int clicks = Clicks();
    // A video is made ready so that showing none is a decision and not a lack of supply.
    ads().SetVideoReady(true);
    background(true);
    EXPECT_TRUE(PauseMenuScript::isGamePaused);
    EXPECT_TRUE(Shown("UI/PauseMenu"));
    EXPECT_EQ(engine().timeScale(), 0.0f);
    EXPECT_FALSE(engine().screenKeptOn());
    background(false);
    background(true);  // away again while paused: nothing changes
    EXPECT_TRUE(Shown("UI/PauseMenu"));
    EXPECT_EQ(engine().timeScale(), 0.0f);
    EXPECT_EQ(ads().videosShown(), 0);
    EXPECT_EQ(Clicks(), clicks);
    pause().ResumeButtonClicked();
    EXPECT_TRUE(engine().screenKeptOn());

    // A level whose clock has stopped (finished, failed) opens no pause over its outcome.
    pause().HidePauseDialog();
    // A stopped clock without the pause flag is the state in which an outcome leaves the level.
    // The dialog was hidden just before, so if it shows again, going away opened it.
    engine().SetTimeScale(0);
    PauseMenuScript::isGamePaused = false;
    background(true);
    EXPECT_FALSE(Shown("UI/PauseMenu"));
    EXPECT_FALSE(PauseMenuScript::isGamePaused);

    // Another scene keeps no screen on.
    engine().SetTimeScale(1);
    engine().UnloadScene();
    EXPECT_FALSE(engine().screenKeptOn());
}

// ---- outcome dialogs ----

TEST_F(OutcomeScreensTest, RewardLabelsShowTheScoreNotTheCash) {
    for (auto* path : {"UI/CompleteDialog", "UI/FailDialog"}) {
        SCOPED_TRACE(path);
        FreshEngine();
        store().SetInt("UserCash", 500);
        OpenAndRun();
        if (std::string(path) == "UI/CompleteDialog")
            controller().ShowGameComplete();
        else
            controller().ShowGameOver();
        Advance(3.75);
        // The dialog opens some time after the run ends; without it the label checks below would
        // mean nothing.
        ASSERT_TRUE(Shown(path));
        Frame(kFrame);
        // The dialog shows what this run earned, 120, while the level's own label shows the whole
        // purse, 500 + 120.
        EXPECT_EQ(Label(std::string(path) + "/Reward"), "120");
        EXPECT_EQ(Label("UI/Reward"), "620");
    }
}

TEST_F(OutcomeScreensTest, NextButtonOpensTheNextLevelOrTheMainMenuAfterTheLast) {
    struct Case {
        int level;  // 0: never written
        const char* scene;
        int stored;
    };
    // The stored level rises by one even after the last: from 10 it becomes 11, and the main menu
    // opens instead of a level. An unwritten level counts as 1, so the next is 2.
    for (const Case& c :
         {Case{9, "Level10", 10}, Case{10, "MainMenu", 11}, Case{0, "Level2", 2}, Case{4, "Level5", 5}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        FreshEngine();
        if (c.level) store().SetInt("CurrentLevel", c.level);
        OpenLevel();
        Obj("UI/CompleteDialog")->SetActive(true);
        // The dialog is met with the game frozen, and the button has to set the time scale back to
        // 1 before leaving.
        engine().SetTimeScale(0);
        Frame(kFrame);
        Comp<GameCompleteScript>("UI/CompleteDialog")->NextButtonClicked();
        EXPECT_EQ(store().GetInt("CurrentLevel"), c.stored);
        EXPECT_EQ(engine().pendingSceneName(), c.scene);
        EXPECT_EQ(engine().timeScale(), 1.0f);
        EXPECT_EQ(Clicks(), 1);
        // The press only asks for the scene; the following frame makes it the current one.
        Frame(kFrame);
        EXPECT_EQ(engine().sceneName(), c.scene);
    }
}

TEST_F(OutcomeScreensTest, HomeOnCompleteShowsAReadyVideoHomeOnFailShowsNone) {
    struct Case {
        const char* dialog;
        bool ready;
        int videos;
    };
    // The fail dialog is tried with a video ready, the one case that can prove it does not offer
    // any.
    for (const Case& c :
         {Case{"UI/CompleteDialog", true, 1}, Case{"UI/CompleteDialog", false, 0}, Case{"UI/FailDialog", true, 0}}) {
        SCOPED_TRACE(std::string(c.dialog) + (c.ready ? " ready" : " not ready"));
        FreshEngine();
        OpenLevel();
        Obj(c.dialog)->SetActive(true);
        engine().SetTimeScale(0);
        Frame(kFrame);
        ads().SetVideoReady(c.ready);
        // The lookup gives null on the fail dialog, which carries the other script, so the same
        // loop serves both.
        if (auto* complete = Comp<GameCompleteScript>(c.dialog))
            complete->HomeButtonClicked();
        else
            Comp<GameFailScript>(c.dialog)->HomeButtonClicked();
        EXPECT_EQ(ads().videosShown(), c.videos);
        EXPECT_EQ(engine().pendingSceneName(), "MainMenu");
        EXPECT_EQ(engine().timeScale(), 1.0f);
        EXPECT_EQ(Clicks(), 1);
    }
}

TEST_F(OutcomeScreensTest, RestartOnTheFailedDialogReloadsTheLevel) {
    OpenLevel();
    Obj("UI/FailDialog")->SetActive(true);
    engine().SetTimeScale(0);
    Frame(kFrame);
    Comp<GameFailScript>("UI/FailDialog")->RestartButtonClicked();
    EXPECT_EQ(engine().timeScale(), 1.0f);
    // Restart asks for the level the fixture opened, under its own name.
    EXPECT_EQ(engine().pendingSceneName(), "Level3");
    EXPECT_EQ(Clicks(), 1);
}

}  // namespace
