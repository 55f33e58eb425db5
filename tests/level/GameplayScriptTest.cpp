/*
 * Checks how a level run starts, counts down, scores, ends and banks its result. Each test writes
 * the stored values it needs, opens the level so that the scene start reads them, and usually
 * confirms the objective dialog, since the clock and the score stand still until then. From there
 * it steps the game clock and reads back labels, flags, sounds and the store. The run flags are
 * static members shared by the scripts and outlive any one engine, so tests set them directly to
 * bring about a state. Order matters: a value stored after the first frame comes too late for the
 * scene start.
 */
#include "level/GameplayScript.h"

#include "LevelFixture.h"
#include <limits>

#include "engine/services/Quality.h"

namespace {

using level_test::LevelFixture;
using level_test::LevelOptions;

class GameplayScriptTest : public LevelFixture {};

// Fractions of a second are cut off, not rounded, so 59.9 stays at "0 : 59" and never shows as a
// full minute. Seconds are padded to two digits and minutes are not: 125.7 is 2 minutes and 5
// whole seconds, "2 : 05". A time slightly below zero shows as "0 : 00", without a minus sign.
TEST(ToMinuteSeconds, WholeMinutesAndTwoDigitSeconds) {
    struct Case {
        float time;
        const char* text;
    };
    // 89.9375 is the 90 second level time less one frame of 1/16 s, the first value a running
    // clock shows.
    for (const Case& c : {Case{125.7f, "2 : 05"}, Case{59.9f, "0 : 59"}, Case{600, "10 : 00"}, Case{0.4f, "0 : 00"},
                          Case{89.9375f, "1 : 29"}, Case{9.5f, "0 : 09"}, Case{10, "0 : 10"}, Case{-0.05f, "0 : 00"}}) {
        EXPECT_EQ(GameplayScript::ToMinuteSeconds(c.time), c.text) << c.time;
    }
}

// The run flags and the score are set to leftovers of an earlier run before the level opens, so
// the checks prove that the scene start clears them. Stored hints are added to, not replaced: 3 +
// 2 gives 5. The found label counts to one more than the scene's target number, so the default 5
// reads "0/6".
TEST_F(GameplayScriptTest, SceneStartAppliesStoredSettingsAndResetsTheRun) {
    store().SetInt("UserHints", 3);
    store().SetInt("MusicControl", 2);
    store().SetInt("GraphicsControls", 2);
    store().SetInt("CurrentScore", 77);
    store().SetInt("SelectedBus", 3);
    GameplayScript::isGameStarted = true;
    GameplayScript::isGameComplete = true;
    OpenLevel();
    EXPECT_EQ(store().GetInt("UserHints"), 5);  // + TotalHints 2
    EXPECT_EQ(Label("UI/Found"), "0/6");
    EXPECT_EQ(Comp<rt::AudioSource>("GPSound")->volume, 0.0f);
    EXPECT_EQ(engine().Get<rt::Quality>()->level(), 2);
    EXPECT_EQ(store().GetInt("CurrentScore"), 0);
    EXPECT_FALSE(GameplayScript::isGameStarted);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_TRUE(GameplayScript::istimestart);
    EXPECT_FALSE(Shown("UI/PauseBtn"));
    EXPECT_FALSE(Shown("UI/VideoBtn"));
    EXPECT_EQ(controller().currentTime, 90.0f);
    EXPECT_EQ(controller().Score, 0);
    EXPECT_EQ(controller().audio, Comp<rt::AudioSource>("GPSound"));
}

TEST_F(GameplayScriptTest, FoundCounterStartsFromTheHiddenObjectsCount) {
    GetObjectScript::FoundHiddenObj = 2;  // not yet reset by the hidden objects of this level
    // A target of 9 makes the total on the label 10, and the first number is the static count as
    // it stands when the scene starts.
    OpenLevel({.targetObjects = 9});
    EXPECT_EQ(Label("UI/Found"), "2/10");
}

TEST_F(GameplayScriptTest, StoredCodesPickVolumeAndQuality) {
    struct Case {
        int music, graphics;  // 0: never written
        float volume;
        int quality;
    };
    // Values outside the codes leave the scene's volume (0.5) and the preset (5) alone.
    for (const Case& c : {Case{0, 0, 1, 0}, Case{1, 3, 1, 5}, Case{2, 1, 0, 0}, Case{7, 9, 0.5f, 5}}) {
        SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.graphics));
        FreshEngine();
        if (c.music) store().SetInt("MusicControl", c.music);
        if (c.graphics) store().SetInt("GraphicsControls", c.graphics);
        LoadJson(level_test::LevelSceneJson(), "Level3");
        // Set between loading and the first frame, because the scene start applies the codes in
        // that frame. Half volume differs from both 0 and 1, so an untouched volume can be told
        // from one that was set.
        Comp<rt::AudioSource>("GPSound")->volume = 0.5f;
        Frame(kFrame);
        EXPECT_EQ(Comp<rt::AudioSource>("GPSound")->volume, c.volume);
        EXPECT_EQ(engine().Get<rt::Quality>()->level(), c.quality);
    }
}

// The target is Body, listed before Head among the runner's children. It is still inactive at this
// point, so the lookup must not pass over inactive children.
TEST_F(GameplayScriptTest, FollowCameraLooksAtTheSelectedCharactersFirstChild) {
    store().SetInt("SelectedBus", 4);
    LoadJson(level_test::LevelSceneJson(), "Level3");
    objective().SetEnabled(false);  // the objective dialog points the camera too
    Frame(kFrame);
    EXPECT_EQ(Comp<rt::FollowCamera>("Camera")->target(), Obj("Characters/Runner4/Body"));
}

TEST_F(GameplayScriptTest, UntilTheObjectiveIsConfirmedTheClockAndScoreStandStill) {
    OpenLevel();
    // Twenty seconds is past the ten second mark at which a running game would begin to score, so
    // a score of 0 shows that the run itself is held back.
    Advance(20);
    EXPECT_EQ(controller().currentTime, 90.0f);
    EXPECT_EQ(controller().Score, 0);
    EXPECT_EQ(Label("UI/Time"), "");
}

TEST_F(GameplayScriptTest, ClockCountsDownAndShowsMinutesAndSeconds) {
    OpenLevel();
    StartRun();
    Frame(kFrame);
    EXPECT_EQ(controller().currentTime, 90.0f - kFrame);
    EXPECT_EQ(Label("UI/Time"), "1 : 29");
    // One frame has already run, so it is taken off the 80.5 s: 90 - 80.5 leaves 9.5, shown as "0
    // : 09".
    Advance(80.5 - double(kFrame));  // 9.5 s left
    EXPECT_FLOAT_EQ(controller().currentTime, 9.5f);
    EXPECT_EQ(Label("UI/Time"), "0 : 09");
}

// The level lasts two frames, 0.125 s. The second frame brings the clock to exactly 0 and shows
// it, but the run is still on; the check for time running out succeeds only in the third frame.
TEST_F(GameplayScriptTest, TimeOutIsNoticedOneFrameAfterTheClockReachesZero) {
    store().SetInt("UserCash", 500);
    OpenLevel({.levelTime = 2 * kFrame});
    StartRun();
    Frames(2, kFrame);
    EXPECT_EQ(controller().currentTime, 0.0f);
    EXPECT_EQ(Label("UI/Time"), "0 : 00");
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_FALSE(ImageOn("FailedImage"));
    Frame(kFrame);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_TRUE(ImageOn("FailedImage"));
    EXPECT_EQ(Plays("LevelFailsound"), 1);
}

TEST_F(GameplayScriptTest, PausedOrStoppedClockNeitherRunsNorEndsTheRun) {
    OpenLevel();
    StartRun();
    Frame(kFrame);
    float left = controller().currentTime;

    PauseMenuScript::isGamePaused = true;
    Advance(1);
    EXPECT_EQ(controller().currentTime, left);
    controller().currentTime = 0;  // time has run out, but the game is paused
    Advance(1);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    PauseMenuScript::isGamePaused = false;
    // The time left is put back after the pause is lifted and before another frame runs, or the
    // zero clock would end the run here.
    controller().currentTime = left;

    // Clearing this flag stops the clock and the score without ending the run, and setting it
    // again lets the clock go on from the same value.
    GameplayScript::istimestart = false;  // a vehicle parks at the final bay
    int32_t score = controller().Score;
    Advance(1);
    EXPECT_EQ(controller().currentTime, left);
    EXPECT_EQ(controller().Score, score);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    GameplayScript::istimestart = true;
    Frame(kFrame);
    EXPECT_EQ(controller().currentTime, left - kFrame);
}

// Each frame adds the game clock's time divided by ten, cut to a whole number, so the score
// depends on when the run starts as well as on how long it lasts. Between 25 s and 30 s every
// frame adds 2, and from 30 s on it adds 3.
TEST_F(GameplayScriptTest, ScoreGrowsByTheGameClocksWholeTensOfSeconds) {
    OpenLevel();
    Advance(25 - engine().time().time);  // the run starts 25 s after the program started
    StartRun();
    Frame(kFrame);
    EXPECT_EQ(controller().Score, 2);
    EXPECT_EQ(Label("UI/Reward"), "2");
    // The last frame before 30 s ends at 29.9375, which is 79 frames of 1/16 s after 25 s: 79 * 2
    // = 158. The next frame ends at 30 s and adds 3, giving 161.
    Advance(30 - double(kFrame) - engine().time().time);  // the last frame before the 30th second
    EXPECT_EQ(controller().Score, 2 * 79);
    Frame(kFrame);
    EXPECT_EQ(controller().Score, 2 * 79 + 3);
    EXPECT_EQ(Label("UI/Reward"), "161");
}

// A run begun at 4 s adds 0 in each frame up to 9.9375 s, and the frame that ends at 10 s adds the
// first point.
TEST_F(GameplayScriptTest, EarlyRunScoresNothingUntilTheClockReachesTenSeconds) {
    OpenLevel();
    Advance(4 - engine().time().time);
    StartRun();
    Advance(10 - double(kFrame) - engine().time().time);
    EXPECT_EQ(controller().Score, 0);
    Frame(kFrame);
    EXPECT_EQ(controller().Score, 1);
}

TEST_F(GameplayScriptTest, AfterAFallTheClockGoesOnButTheScoreStandsStill) {
    OpenLevel();
    // At 12 s each frame is worth a point, so an unchanged score after the fall is not just a
    // frame that adds nothing.
    Advance(12 - engine().time().time);
    StartRun();
    Frame(kFrame);
    PlayerFallenScript::isGameFail = true;
    int32_t score = controller().Score;
    float left = controller().currentTime;
    Frame(kFrame);
    EXPECT_EQ(controller().Score, score);
    EXPECT_EQ(controller().currentTime, left - kFrame);
}

// The steps fall 1 s, 3 s and 3.7 s after the call: the wait image, then the advert in place of
// the failure image, then the dialog with the game frozen. Each is checked just before and just
// after its time. The later bounds widen by a millisecond a step (1.001, 3.002, 3.703), leaving
// room for a step timed from the frame that ran the one before.
TEST_F(GameplayScriptTest, GameOverBanksTheScoreAndRunsItsTimeline) {
    store().SetInt("UserCash", 500);
    OpenLevel();
    StartRun();
    EXPECT_TRUE(Shown("UI/PauseBtn"));
    controller().Score = 120;
    double t0 = engine().time().time;
    controller().ShowGameOver();

    // 0 s: image, sound, banking.
    EXPECT_TRUE(ImageOn("FailedImage"));
    EXPECT_EQ(store().GetInt("CurrentScore"), 120);
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    EXPECT_EQ(Label("UI/Reward"), "620");
    // After banking, the controller's score holds the new cash total, 500 + 120, while
    // "CurrentScore" keeps the run's own 120.
    EXPECT_EQ(controller().Score, 620);
    EXPECT_FALSE(Shown("UI/PauseBtn"));
    EXPECT_FALSE(Comp<rt::AudioSource>("GPSound")->isPlaying());
    EXPECT_EQ(Plays("LevelFailsound"), 1);
    EXPECT_TRUE(GameplayScript::isGameStarted) << "the runner may go on until the dialog freezes the game";

    AdvanceTo(t0, 0.999);
    EXPECT_FALSE(Shown("UI/Wait"));
    AdvanceTo(t0, 1.001);
    EXPECT_TRUE(Shown("UI/Wait"));
    AdvanceTo(t0, 2.999);
    EXPECT_TRUE(ImageOn("FailedImage"));
    EXPECT_EQ(ads().interstitialsShown(), 0);
    // Marked as loaded just before the 3 s step, which shows an interstitial only if one is ready
    // at that moment.
    ads().SetInterstitialLoaded(true);
    AdvanceTo(t0, 3.002);
    EXPECT_FALSE(ImageOn("FailedImage"));
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_TRUE(Shown("UI/Wait"));
    AdvanceTo(t0, 3.699);
    EXPECT_FALSE(Shown("UI/FailDialog"));
    EXPECT_EQ(engine().timeScale(), 1.0f);
    AdvanceTo(t0, 3.703);
    EXPECT_TRUE(Shown("UI/FailDialog"));
    EXPECT_FALSE(Shown("UI/Wait"));
    EXPECT_EQ(engine().timeScale(), 0.0f);
    EXPECT_FALSE(Shown("UI/CompleteDialog"));
}

// Completing follows the same times as failing but clears the started flag at once, where failing
// leaves it set. It also raises "totalLevels" from 3 to 4, because level 3 was the highest one
// unlocked.
TEST_F(GameplayScriptTest, GameCompleteBanksUnlocksAndRunsItsTimeline) {
    store().SetInt("UserCash", 500);
    store().SetInt("CurrentLevel", 3);
    store().SetInt("totalLevels", 3);
    OpenLevel();
    StartRun();
    controller().Score = 120;
    double t0 = engine().time().time;
    controller().ShowGameComplete();

    EXPECT_TRUE(ImageOn("CompleteImage"));
    EXPECT_EQ(store().GetInt("CurrentScore"), 120);
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    EXPECT_EQ(Label("UI/Reward"), "620");
    EXPECT_EQ(store().GetInt("totalLevels"), 4);
    EXPECT_FALSE(GameplayScript::isGameStarted);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_FALSE(Shown("UI/VideoBtn"));
    EXPECT_FALSE(Comp<rt::AudioSource>("GPSound")->isPlaying());
    EXPECT_EQ(Plays("LevelCompleteSound"), 1);

    // The clock stops at once.
    float left = controller().currentTime;
    AdvanceTo(t0, 0.999);
    EXPECT_EQ(controller().currentTime, left);
    EXPECT_FALSE(Shown("UI/Wait"));
    AdvanceTo(t0, 1.001);
    EXPECT_TRUE(Shown("UI/Wait"));
    // Loaded well ahead of the 3 s step, so the count of 0 at 2.999 s shows that the advert waits
    // for its time and not for its loading.
    ads().SetInterstitialLoaded(true);
    AdvanceTo(t0, 2.999);
    EXPECT_TRUE(ImageOn("CompleteImage"));
    EXPECT_EQ(ads().interstitialsShown(), 0);
    AdvanceTo(t0, 3.002);
    EXPECT_FALSE(ImageOn("CompleteImage"));
    EXPECT_EQ(ads().interstitialsShown(), 1);
    AdvanceTo(t0, 3.699);
    EXPECT_FALSE(Shown("UI/CompleteDialog"));
    AdvanceTo(t0, 3.703);
    EXPECT_TRUE(Shown("UI/CompleteDialog"));
    EXPECT_FALSE(Shown("UI/Wait"));
    EXPECT_EQ(engine().timeScale(), 0.0f);
    // The dialog's script starts with the game frozen and shows the level's score.
    Frame(kFrame);
    // The dialog shows the 120 earned in this run, not the 620 held in cash.
    EXPECT_EQ(Label("UI/CompleteDialog/Reward"), "120");
}

TEST_F(GameplayScriptTest, CompletingTheHighestUnlockedLevelUnlocksTheNext) {
    struct Case {
        int current, total;  // 0: never written
        int after;
    };
    // Only completing the last unlocked level adds one: level 5 of 5 gives 6, while level 3 of 5
    // leaves 5. With neither key stored the result is 2, so a first completion opens the second
    // level.
    for (const Case& c : {Case{3, 5, 5}, Case{5, 5, 6}, Case{10, 10, 11}, Case{0, 0, 2}, Case{1, 2, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.current) + " of " + std::to_string(c.total));
        FreshEngine();
        if (c.current) store().SetInt("CurrentLevel", c.current);
        if (c.total) store().SetInt("totalLevels", c.total);
        OpenLevel();
        StartRun();
        controller().ShowGameComplete();
        EXPECT_EQ(store().GetInt("totalLevels"), c.after);
    }
}

TEST_F(GameplayScriptTest, FailingNeverUnlocks) {
    store().SetInt("CurrentLevel", 2);
    store().SetInt("totalLevels", 2);
    OpenLevel();
    StartRun();
    controller().ShowGameOver();
    EXPECT_EQ(store().GetInt("totalLevels"), 2);
}

// The first ending wins, and later calls of either kind change nothing. A second banking would do
// more than repeat the 120, since the controller's score already holds the total of 620 by then.
TEST_F(GameplayScriptTest, ARunBanksItsScoreOnceWhateverEndsItLater) {
    store().SetInt("UserCash", 500);
    OpenLevel();
    StartRun();
    controller().Score = 120;
    controller().ShowGameOver();
    Advance(1.5);
    controller().ShowGameComplete();
    controller().ShowGameOver();
    EXPECT_EQ(store().GetInt("UserCash"), 620);
    EXPECT_FALSE(ImageOn("CompleteImage"));
    EXPECT_EQ(Plays("LevelFailsound"), 1);
    EXPECT_EQ(Plays("LevelCompleteSound"), 0);
    // This passes the 3.7 s mark of the first ending's timeline, so the dialog that appears shows
    // which ending is still being played out.
    Advance(3);
    EXPECT_TRUE(Shown("UI/FailDialog"));
    EXPECT_FALSE(Shown("UI/CompleteDialog"));
}

TEST_F(GameplayScriptTest, BankingSaturatesAtTheCashLimits) {
    struct Case {
        int32_t cash, score, banked;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The first two sums leave the 32-bit range and stop at its ends: 10 below the maximum plus
    // 120 stays at the maximum. Negative cash inside the range adds up plainly, -99 + 120 = 21.
    // The run's score is stored as it is, whatever happens to the cash.
    for (const Case& c : {Case{kMax - 10, 120, kMax}, Case{kMin + 5, -99, kMin}, Case{-99, 120, 21}}) {
        SCOPED_TRACE(std::to_string(c.cash) + " + " + std::to_string(c.score));
        FreshEngine();
        store().SetInt("UserCash", c.cash);
        OpenLevel();
        StartRun();
        controller().Score = c.score;
        controller().ShowGameComplete();
        EXPECT_EQ(store().GetInt("UserCash"), c.banked);
        EXPECT_EQ(store().GetInt("CurrentScore"), c.score);
    }
}

// The count before the press decides: an even number offers a video and an odd one does not, and
// either way the count goes up by one. Starting from a stored 4, the first and third presses offer
// one.
TEST_F(GameplayScriptTest, EveryOtherPauseOffersAVideo) {
    store().SetInt("AdCallNo", 4);  // counted across levels and launches
    OpenLevel();
    StartRun();
    // Confirming the objective dialog has already played the click sound, so the presses are
    // counted from here.
    int clicks = Clicks();
    struct Case {
        int pressesBefore;
        bool offered;
    };
    int videos = 0;
    for (const Case& c : {Case{4, true}, Case{5, false}, Case{6, true}, Case{7, false}}) {
        SCOPED_TRACE("press " + std::to_string(c.pressesBefore + 1));
        // A video is made ready before each press, so a press that shows none does so because of
        // the count. The log is cleared for the same reason, to hold this press only.
        ads().SetVideoReady(true);
        log().Clear();
        controller().pausebuttonclicked();
        if (c.offered) ++videos;
        EXPECT_EQ(ads().videosShown(), videos);
        EXPECT_EQ(log().Contains("pause video offered"), c.offered);
        EXPECT_EQ(store().GetInt("AdCallNo"), c.pressesBefore + 1);
        EXPECT_EQ(engine().timeScale(), 0.0f);
        // Ends the advert on show, so that each press starts with none open.
        if (ads().showing()) ads().Finish(rt::ShowResult::Finished);
    }
    EXPECT_EQ(Clicks() - clicks, 4);
    EXPECT_TRUE(Shown("UI/InLevelPause"));
    EXPECT_FALSE(ImageOn("UI/MoveTouch"));
    EXPECT_FALSE(ImageOn("UI/Look"));
    // This pause freezes the time scale and leaves the pause menu's own flag unset.
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
}

// A count never stored reads as 0, which is even, so the offer is logged and the count still goes
// up to 1 although no video can be shown.
TEST_F(GameplayScriptTest, AnEvenPressWithNoVideoReadyOnlyLogs) {
    OpenLevel();
    controller().pausebuttonclicked();
    EXPECT_TRUE(log().Contains("pause video offered"));
    EXPECT_EQ(ads().videosShown(), 0);
    EXPECT_EQ(store().GetInt("AdCallNo"), 1);
}

TEST_F(GameplayScriptTest, VideoButtonGrantsAHintWhenAVideoIsReady) {
    OpenLevel({.totalHints = 2});  // "UserHints" 2 after the start
    controller().VideoButtonClicked();
    EXPECT_EQ(store().GetInt("UserHints"), 2);
    EXPECT_FALSE(log().Contains("video"));
    EXPECT_EQ(Clicks(), 1);

    ads().SetVideoReady(true);
    // The hint is granted within the press itself: nothing in this test finishes the video before
    // the store and the label read 3.
    controller().VideoButtonClicked();
    EXPECT_EQ(store().GetInt("UserHints"), 3);
    EXPECT_EQ(Label("UI/Hints"), "3");
    EXPECT_TRUE(log().Contains("video"));
    EXPECT_EQ(ads().videosShown(), 1);
    EXPECT_FALSE(Shown("UI/VideoBtn")) << "hidden with the other game buttons at the start";
}

// No video is ready here, so the button disappears without one being shown and without a hint
// being granted.
TEST_F(GameplayScriptTest, WithNoHintsTheVideoButtonGoesAfterItsFirstPress) {
    OpenLevel({.totalHints = 0});
    StartRun();
    EXPECT_TRUE(Shown("UI/VideoBtn"));
    controller().VideoButtonClicked();
    EXPECT_FALSE(Shown("UI/VideoBtn"));
    EXPECT_EQ(store().GetInt("UserHints"), 0);
}

}  // namespace
