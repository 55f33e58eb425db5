// The running round: the clock and its warning, misses, hints, finds, the win, game over and
// the options screen.
#include <cmath>

#include "PictureScene.h"
#include "picturegame/HOGAnimateColors.h"
#include "picturegame/HOGShakeTarget.h"

using namespace picturegame;
using namespace picturegame_test;

namespace {
// Equal ends of the range leave no chance in the draw: the round has exactly one target, and a
// single tap wins it.
const json kOneTarget = {{"hiddenObjectsRange", {1, 1}}};
}  // namespace

// Tests reach a moment of the round in two ways: by running frames of 0.0625 s, or by setting
// timeLeft and calling the controller, which skips the wait.
class RoundPlayTest : public PictureGameTest {
protected:
    HOGAnimateColors& clock() { return *Comp<HOGAnimateColors>("TopBar/Base/TimerClock"); }
    std::string Readout() {
        // Checked on each reading, so every test that reads the clock also proves that the shadow
        // follows the text.
        EXPECT_EQ(Text("TopBar/Base/TimerText/Shadow"), Text("TopBar/Base/TimerText"));
        return Text("TopBar/Base/TimerText");
    }
    // Icons are numbered from 0, so a round of three has 0 to 2. A taken icon is no longer found
    // under the top bar, which is what this lookup relies on.
    bool IconShown(int n) { return Obj("TopBar/HiddenIcon" + std::to_string(n)) != nullptr; }
    // Finds every target of the round and waits out the pause before the next one.
    void WinRound() {
        // Targets() is evaluated once, before the first tap, so the loop walks a fixed list even
        // though found copies leave the marker's children.
        for (auto* t : Targets()) Tap(t);
        RunFor(controller().nextRoundDelay, kDt);
    }
};

TEST_F(RoundPlayTest, ClockRunsOnlyAfterStartAndShowsWholeSeconds) {
    Load();
    controller().StartTimer();
    Frames(8, kDt);  // 0.5 s
    // Eight frames take 0.5 s from the starting 30. The frame that Load ran took nothing, because
    // the clock had not been started. 29.5 reads "30" since the display rounds halves up.
    EXPECT_EQ(controller().timeLeft, 29.5f);
    EXPECT_EQ(Readout(), "30");
    Frames(16, kDt);
    EXPECT_EQ(controller().timeLeft, 28.5f);
    EXPECT_EQ(Readout(), "29");
}

TEST_F(RoundPlayTest, ClockPictureFlashesOnlyInTheLastFiveSeconds) {
    Load();
    struct Case {
        float left;
        bool cycling;
    };
    // Five seconds is the inclusive limit: 5.01 does not flash, 5.0 does. The last case goes back
    // up to 6, as a time bonus can do, and checks that the flashing stops again.
    for (Case c : {Case{5.01f, false}, Case{5.0f, true}, Case{0.5f, true}, Case{6, false}}) {
        SCOPED_TRACE(c.left);
        clock().colorIndex = 1;
        // Blue is neither white nor one of the cycler's two colours, so a white picture afterwards
        // can only come from UpdateTimer.
        Comp<rt::Image>("TopBar/Base/TimerClock")->color = rt::Color{0, 0, 1, 1};
        controller().timeLeft = c.left;
        controller().UpdateTimer();
        EXPECT_EQ(clock().isPaused, !c.cycling);
        if (!c.cycling) {
            EXPECT_EQ(Comp<rt::Image>("TopBar/Base/TimerClock")->color, rt::Color::White());
        }
        EXPECT_EQ(clock().colorIndex, 1) << "the cycler keeps its place";
    }
}

TEST_F(RoundPlayTest, TimeUpRunsOnceAndEndsInTheGameOverScreen) {
    // 0.125 s is exactly two frames, so the first leaves 0.0625 and the second lands on zero
    // without a rounding error.
    Load({.controller = {{"timeLeft", 0.125}}});
    controller().StartTimer();
    Frame(kDt);
    EXPECT_FALSE(Obj("TimeUp")->activeSelf());
    Frame(kDt);
    EXPECT_EQ(controller().timeLeft, 0.0f);
    EXPECT_EQ(Readout(), "00");
    EXPECT_TRUE(Obj("TimeUp")->activeSelf());
    EXPECT_TRUE(controller().isPaused);
    EXPECT_EQ(Played("timeup"), 1);
    // A body on each copy left under the marker shows that time-up swept the whole board, targets
    // and decoys alike.
    for (auto* child : edgeTop()->children()) EXPECT_NE(child->GetComponent<rt::Rigidbody2D>(), nullptr);

    controller().Error();  // a miss after the end keeps the clock at zero and ends nothing again
    EXPECT_EQ(controller().timeLeft, 0.0f);
    EXPECT_EQ(Played("timeup"), 1);

    // 31 frames make 1.9375 s, one frame short of the two-second wait, so the next frame pins the
    // moment at which the screen appears.
    RunFor(1.9375f, kDt);
    EXPECT_FALSE(Obj("GameOver")->activeSelf());
    Frame(kDt);  // 2 s after time-up
    EXPECT_TRUE(Obj("GameOver")->activeSelf());
    EXPECT_EQ(Text("GameOver/Base/TotalScore"), "0");
    EXPECT_EQ(Text("GameOver/Base/TotalScore/Shadow"), "0");
    EXPECT_EQ(Comp<rt::Animation>("TopBar")->playCount, 1) << "the top bar went out";
}

TEST_F(RoundPlayTest, MissWithLessThanASecondLeftRunsTheClockOut) {
    Load();
    // A miss costs a whole second, so 0.6 would fall to -0.4; the clock stops at 0 and the miss
    // itself triggers time-up, with no frame run in between.
    controller().timeLeft = 0.6f;
    auto* shake = Comp<HOGShakeTarget>("GameController");
    controller().Error();
    EXPECT_EQ(controller().timeLeft, 0.0f);
    EXPECT_EQ(Readout(), "00");
    EXPECT_TRUE(Obj("TimeUp")->activeSelf());
    EXPECT_TRUE(shake->isShaking);
    RunFor(2, kDt);
    EXPECT_TRUE(Obj("GameOver")->activeSelf());
}

TEST_F(RoundPlayTest, MissCostsASecondEvenWhilePaused) {
    Load();
    // The clock was never started, so the step from 30 to 29 comes from the miss alone.
    controller().Error();
    EXPECT_EQ(controller().timeLeft, 29.0f);
    EXPECT_EQ(Readout(), "29");
    EXPECT_TRUE(Comp<HOGShakeTarget>("GameController")->isShaking);
}

TEST_F(RoundPlayTest, WinScoresTheRoundAndCarriesTheTimeOver) {
    SceneSetup setup{.controller = kOneTarget};
    // The braces make a list with one entry, so the message shown is known in advance.
    setup.controller["victoryMessage"] = {"WELL DONE!"};
    Load(setup);
    controller().timeLeft = 12.5f;
    Tap(Targets()[0]);
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(Obj("ScoreBar")->activeSelf());
    EXPECT_EQ(Comp<rt::Animation>("ScoreBar")->currentClip(), "Intro");
    EXPECT_EQ(Text("TopBar/Base/FindObjectText"), "WELL DONE!");
    EXPECT_EQ(Text("TopBar/Base/FindObjectText/Shadow"), "WELL DONE!");
    // The text shows the old time and the bonus side by side: 12.5 reads "13", and the 5 seconds
    // are not yet part of timeLeft.
    EXPECT_EQ(Readout(), "13 +5");
    // The score rounds 12.5 to the even 12 and multiplies by the bonus of 100, giving 1200,
    // although the clock beside it reads 13.
    EXPECT_EQ(Text("ScoreBar/Base/RoundScore"), "+1200");
    EXPECT_EQ(Text("ScoreBar/Base/RoundScore/Shadow"), "+1200");
    EXPECT_EQ(Text("ScoreBar/Base/TotalScore"), "1200");
    // The bonus has already grown to 200 here, after the 1200 was worked out. Raising it before
    // scoring would give 2400.
    EXPECT_EQ(controller().timeBonus, 200);
    EXPECT_EQ(Played("win"), 1);
    // The find that ends the round plays "win" in place of "find".
    EXPECT_EQ(Played("find"), 0);
    for (auto* child : edgeTop()->children()) EXPECT_NE(child->GetComponent<rt::Rigidbody2D>(), nullptr);

    // 63 frames are 3.9375 s, just short of the four-second pause. The clock stands still during
    // the pause, and the five seconds arrive only with the new round: 12.5 + 5 = 17.5.
    Frames(63, kDt);  // 3.9375 s
    EXPECT_EQ(controller().timeLeft, 12.5f);
    Frame(kDt);  // 4 s: the next round
    EXPECT_EQ(controller().timeLeft, 17.5f);
    // Later rounds run by themselves; StartTimer is not called again.
    EXPECT_FALSE(controller().isPaused);
    EXPECT_EQ(Readout(), "18");
    EXPECT_FLOAT_EQ(controller().objectGap, 0.95f);
    EXPECT_EQ(Targets().size(), 1u);
    EXPECT_EQ(Comp<rt::Animation>("ScoreBar")->currentClip(), "Outro");
    // The score panel is still active because its outro has only just begun.
    EXPECT_TRUE(Obj("ScoreBar")->activeSelf());

    // 2.5 rounds to the even 2, times the bonus of 200 is 400, and 1200 + 400 = 1600.
    controller().timeLeft = 2.5f;  // the second win adds to the total with the grown bonus
    WinRound();
    EXPECT_EQ(Text("ScoreBar/Base/RoundScore"), "+400");
    EXPECT_EQ(Text("ScoreBar/Base/TotalScore"), "1600");
}

TEST_F(RoundPlayTest, GapShrinksEachRoundAndStaysAtTheMinimumFromTheSeventeenth) {
    // A smaller gap leaves room for more copies in the same area, so a tiny area keeps 18 rounds
    // cheap. The half-second pause and the large time keep the run short and the clock far from
    // zero.
    SceneSetup setup{.width = 1, .height = 0, .controller = kOneTarget};
    setup.controller["nextRoundDelay"] = 0.5;
    setup.controller["timeLeft"] = 1000;
    Load(setup);
    for (int round = 2; round <= 18; ++round) {
        WinRound();
        SCOPED_TRACE(round);
        // The gap loses 0.05 a round in float steps, so it is compared with a tolerance. Round 16
        // stands at about 0.25 and round 17 reaches 0.2; exact equality from there on shows that
        // the minimum itself is in force and not a rounded difference.
        EXPECT_NEAR(controller().objectGap, std::max(1.0f - 0.05f * float(round - 1), 0.2f), 1e-5f);
        if (round >= 17) {
            EXPECT_EQ(controller().objectGap, 0.2f);
        } else {
            EXPECT_GT(controller().objectGap, 0.2f);
        }
    }
}

TEST_F(RoundPlayTest, HintPlaysAfterFiveSecondsWithoutAFindAndAFindResetsIt) {
    Load({.controller = {{"hiddenObjectsRange", {2, 2}}}});
    auto targets = Targets();
    controller().StartTimer();
    // 80 frames bring the count to exactly 5 s, which is not yet enough; the hint comes in the
    // frame after.
    Frames(80, kDt);  // the count reaches 5 s
    EXPECT_EQ(Played("hint"), 0);
    Frame(kDt);
    EXPECT_EQ(Played("hint"), 1);
    EXPECT_EQ(targets[0]->GetComponent<rt::Animation>()->currentClip(), "Hint");
    EXPECT_FALSE(targets[1]->GetComponent<rt::Animation>()->IsPlaying("Hint"));

    // 2.5 s pass before the find. Had the count not been reset, the next hint would fall within
    // the following 80 frames and the check for a single hint would fail.
    Frames(40, kDt);
    Tap(targets[0]);
    EXPECT_EQ(controller().hintTimeCount, 0.0f);
    EXPECT_EQ(Played("find"), 1);
    Frames(80, kDt);
    EXPECT_EQ(Played("hint"), 1);
    Frame(kDt);
    EXPECT_EQ(Played("hint"), 2);
    EXPECT_EQ(targets[1]->GetComponent<rt::Animation>()->currentClip(), "Hint") << "the hint shows an unfound copy";
}

TEST_F(RoundPlayTest, HintWithoutAnAudioSourceWarnsAndStillShowsTheTarget) {
    Load({.controller = kOneTarget, .withAudio = false});
    // Called directly, so no five-second wait is needed. The missing source costs only the sound:
    // the controller logs a warning and goes on to play the clip.
    controller().ShowHint();
    EXPECT_TRUE(log().Contains("You must add an audio source to this object for sounds to play"));
    EXPECT_EQ(Targets()[0]->GetComponent<rt::Animation>()->currentClip(), "Hint");
}

TEST_F(RoundPlayTest, IconsGoFromTheHighestNumberEvenWithQuickFinds) {
    Load({.controller = {{"hiddenObjectsRange", {3, 3}}, {"showIconsOnTop", true}}});
    auto targets = Targets();
    // Taking an icon waits two frames after the tap. The first tap takes its icon at 0.125 s, and
    // the second, made one frame later, at 0.1875 s, so the two waits overlap. Both must still
    // take different icons, 2 and then 1.
    Tap(targets[0]);
    EXPECT_EQ(Comp<rt::Animation>("TopBar/HiddenIcon2")->currentClip(), "Icon");
    Frame(kDt);
    Tap(targets[1]);  // while the first find still waits to take its icon
    Frame(kDt);       // 0.125 s: the first find takes icon 2
    EXPECT_FALSE(IconShown(2));
    EXPECT_TRUE(IconShown(1));
    EXPECT_EQ(controller().foundObjects, 1);
    Frame(kDt);  // the second find counts again and takes icon 1
    EXPECT_FALSE(IconShown(1));
    EXPECT_TRUE(IconShown(0));
    EXPECT_EQ(controller().foundObjects, 2);
    Tap(targets[2]);
    RunFor(0.125f, kDt);
    EXPECT_FALSE(IconShown(0));
    EXPECT_EQ(controller().foundObjects, 3);
    // Three taps give two "find" sounds, since the last one plays "win".
    EXPECT_EQ(Played("find"), 2);
    EXPECT_EQ(Played("win"), 1);
}

TEST_F(RoundPlayTest, TimeUpTakesTheRemainingIconsFromTheTop) {
    Load({.controller = {{"hiddenObjectsRange", {3, 3}}, {"showIconsOnTop", true}}});
    Tap(Targets()[0]);
    RunFor(0.125f, kDt);
    ASSERT_FALSE(IconShown(2));
    controller().timeLeft = 0;
    controller().UpdateTimer();
    Frame(kDt);
    EXPECT_FALSE(IconShown(1));
    EXPECT_FALSE(IconShown(0));
    // The count reaches 3, the size of the round, although only one target was tapped: time-up
    // counts up as it takes the remaining icons. A full count alone therefore does not mean a win.
    EXPECT_EQ(controller().foundObjects, 3);
    EXPECT_FALSE(Obj("ScoreBar")->activeSelf()) << "running out of time is no win";
}

TEST_F(RoundPlayTest, TargetTappedAfterTimeUpDoesNotWin) {
    Load({.controller = kOneTarget});
    // Fetched before the miss, because Targets() leaves out copies that are already falling.
    rt::SceneObject* target = Targets()[0];
    controller().timeLeft = 0.5f;
    controller().Error();
    Tap(target);  // still falling after the sweep
    // Long enough for both possible sequels to show: the game-over screen after 2 s and a next
    // round after 4 s.
    RunFor(4.5f, kDt);
    EXPECT_EQ(controller().foundObjects, 0);
    EXPECT_FALSE(Obj("ScoreBar")->activeSelf());
    EXPECT_EQ(Played("win"), 0);
    EXPECT_TRUE(Obj("GameOver")->activeSelf());
}

TEST_F(RoundPlayTest, MissThatRunsTheClockOutBetweenRoundsEndsThePlay) {
    Load({.controller = kOneTarget});
    // The win is scored with half a second left, which rounds to the even 0, so the total stays 0.
    // The miss that follows then uses up the rest during the pause between rounds.
    controller().timeLeft = 0.5f;
    Tap(Targets()[0]);
    controller().Error();
    EXPECT_TRUE(Obj("TimeUp")->activeSelf());
    // Five seconds go past the four-second pause, so a next round that was still pending would
    // have filled the marker with new copies by now.
    RunFor(5, kDt);
    EXPECT_TRUE(Obj("GameOver")->activeSelf());
    EXPECT_TRUE(controller().isPaused);
    EXPECT_EQ(controller().timeLeft, 0.0f);
    EXPECT_EQ(edgeTop()->childCount(), 0) << "no round after the end";
    EXPECT_EQ(Text("GameOver/Base/TotalScore"), "0") << "half a second rounds to no whole second";
}

TEST_F(RoundPlayTest, FoundTargetCountsOnceAndGoesAfterItsClip) {
    // With two targets the first find does not win, so the round goes on and the count can be read
    // without a sweep.
    Load({.controller = {{"hiddenObjectsRange", {2, 2}}}});
    rt::SceneObject* target = Targets()[0];
    Tap(target);
    Tap(target);
    EXPECT_EQ(controller().foundObjects, 1);
    EXPECT_EQ(target->GetComponent<rt::Animation>()->currentClip(), "Find");
    // A found copy leaves the marker and becomes a root of the scene, so it is looked for there.
    // Only the address is compared, as the object may already be gone.
    auto inScene = [&] {
        auto& roots = engine().roots();
        return std::find(roots.begin(), roots.end(), target) != roots.end();
    };
    Frames(7, kDt);  // 0.4375 s of the 0.5 s clip
    EXPECT_TRUE(inScene());
    Frame(kDt);
    EXPECT_FALSE(inScene());
}

TEST_F(RoundPlayTest, DecoyTapDoesNothing) {
    Load();
    Tap(Decoys()[0]);
    // Two frames cover the short wait after a tap, so a delayed count would show up as well.
    Frames(2, kDt);
    EXPECT_EQ(controller().foundObjects, 0);
    // 55 matches eleven by five places, a gap of 1 over the 10 by 4 area with both edges counted.
    EXPECT_EQ(Decoys().size(), 55u);
}

TEST_F(RoundPlayTest, OptionsPauseWithTheIntroAndResumeAfterTheOutro) {
    Load();
    controller().StartTimer();
    Frame(kDt);
    auto* options = Obj("Options");
    Obj("GameController")->SendMessage("ToggleOptions");
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(options->activeSelf());
    // Opening moves the screen from 7, 8 to the centre but leaves its depth of 2 alone.
    EXPECT_EQ(options->position(), rt::Vec3(0, 0, 2));
    EXPECT_EQ(Comp<rt::Animation>("Options")->currentClip(), "Intro");
    const float left = controller().timeLeft;
    Frames(10, kDt);
    EXPECT_EQ(controller().timeLeft, left);

    Obj("GameController")->SendMessage("ToggleOptions");
    // The pause ends with the second toggle itself. The screen stays active while its outro plays,
    // so the clock is already running behind it for those eight frames.
    EXPECT_FALSE(controller().isPaused);
    EXPECT_EQ(Comp<rt::Animation>("Options")->currentClip(), "Outro");
    Frames(7, kDt);
    EXPECT_TRUE(options->activeSelf());
    Frame(kDt);  // the outro's 0.5 s
    EXPECT_FALSE(options->activeSelf());
    EXPECT_LT(controller().timeLeft, left);
}

TEST_F(RoundPlayTest, OptionsBeforeTheStartOpenAndCloseWithoutStartingTheClock) {
    Load();
    Obj("GameController")->SendMessage("ToggleOptions");
    EXPECT_TRUE(Obj("Options")->activeSelf());
    EXPECT_TRUE(controller().isPaused);
    controller().StartTimer();  // a start while the options are open waits for them to close
    EXPECT_TRUE(controller().isPaused);
    Obj("GameController")->SendMessage("ToggleOptions");
    EXPECT_FALSE(controller().isPaused);
    // Opens, closes and opens again with no frame in between. The close has scheduled the screen
    // to be switched off after its 0.5 s outro; running a full second shows that this does not
    // hide the reopened screen.
    Obj("GameController")->SendMessage("ToggleOptions");
    Obj("GameController")->SendMessage("ToggleOptions");
    Obj("GameController")->SendMessage("ToggleOptions");  // reopened during the outro
    RunFor(1, kDt);
    EXPECT_TRUE(Obj("Options")->activeSelf());
    EXPECT_TRUE(controller().isPaused);
}

TEST_F(RoundPlayTest, OptionsWithoutAScreenWarnAndStillPause) {
    // The null replaces the default field, so the controller has no screen to show. Pausing must
    // work without one, in both directions.
    Load({.controller = {{"optionsScreen", nullptr}}});
    controller().StartTimer();
    Obj("GameController")->SendMessage("ToggleOptions");
    EXPECT_TRUE(log().Contains("You must assign a game options screen in the component"));
    EXPECT_TRUE(controller().isPaused);
    Obj("GameController")->SendMessage("ToggleOptions");
    EXPECT_FALSE(controller().isPaused);
}

// The scene's controls: a start button, a background that takes every tap that misses a
// target, and an options button, all reaching the controller by operation name.
TEST_F(RoundPlayTest, SceneButtonsStartTheClockTakeMissesAndOpenTheOptions) {
    auto button = [](const char* name, const char* op) {
        // The innermost braces hold key and value pairs and make an object; the pair around them
        // makes the one-element array that a component list needs.
        return json{{"name", name},
                    {"components",
                     {{{"type", "HOGButtonFunction"}, {"functionTarget", "GameController"}, {"functionName", op}}}}};
    };
    SceneSetup setup;
    setup.extraObjects = {button("StartButton", "StartTimer"), button("Background", "Error"),
                          button("OptionsButton", "ToggleOptions")};
    Load(setup);
    Tap(Obj("StartButton"));
    Frame(kDt);
    EXPECT_FALSE(controller().isPaused);
    const float left = controller().timeLeft;
    Tap(Obj("Background"));
    Frame(kDt);
    // One second goes for the miss and one frame for the running clock. The frame length is an
    // exact binary fraction, so no tolerance is needed.
    EXPECT_EQ(controller().timeLeft, left - 1 - kDt);
    EXPECT_TRUE(Comp<HOGShakeTarget>("GameController")->isShaking);
    Tap(Obj("OptionsButton"));
    Frame(kDt);
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(Obj("Options")->activeSelf());
}

TEST_F(RoundPlayTest, AFindBuzzesThePhoneOnceUnlessVibrationIsOff) {
    std::vector<float> buzzes;
    engine().SetVibrationHandler([&](float seconds) { buzzes.push_back(seconds); });
    Load(SceneSetup{.controller = kOneTarget});
    controller().StartTimer();
    rt::SceneObject* target = Targets()[0];
    // The only target is both found and won by this tap, so the buzz belongs to the find itself,
    // even where the "win" sound replaces "find".
    Tap(target);
    Tap(target);  // a found target is gone: no second find
    ASSERT_EQ(buzzes.size(), 1u);
    EXPECT_EQ(buzzes[0], 0.03f);
    // Tapping a decoy finds nothing and buzzes nothing.
    RunFor(controller().nextRoundDelay, kDt);
    Tap(Decoys()[0]);
    EXPECT_EQ(buzzes.size(), 1u);
    // With the setting off the next round's find is silent, and the store keeps the setting.
    store().SetInt("Vibration", 2);
    Tap(Targets()[0]);
    EXPECT_EQ(buzzes.size(), 1u);
    // The engine's own counter agrees with the handler: the silent find is not counted as a
    // vibration either.
    EXPECT_EQ(engine().vibrations(), 1);
    EXPECT_EQ(store().GetInt("Vibration"), 2);
}
