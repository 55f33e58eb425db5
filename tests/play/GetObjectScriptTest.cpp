/*
 * Checks the hunt for hidden objects: a right tap pays 100, ticks the list and counts towards the
 * total, wrong taps end in failure, and the last find completes the level. Each level is built as
 * JSON with a chosen number of targets, and taps call the script directly, so no pointer or ray is
 * involved. Finds take effect within the tap, while label hiding, adverts and level endings follow
 * on timers that the tests step through frame by frame. The find count and the flags are static
 * and outlast a scene, so scene start has to reset them. A last, separate test covers the pick-up
 * prompt.
 */
#include "play/GetObjectScript.h"

#include "PlayFixture.h"
#include "level/FinalPosScriptNew.h"
#include "play/RayCastScript.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Ui.h"

namespace {

// A level with the controller, its labels, the list entries "One" ... "Ten" with their ticks,
// the outcome sounds, and hidden objects: "T1" ... "Tn" tagged and aimed at "One" ...,
// "Decoy" (untagged, aimed at "One") and "Gem" (a target outside the ten names).
std::string HiddenObjectLevel(int targetNoOfObject, int targets, bool withFinish) {
    // The list entries carry the ten target names, because a find ticks the entry named after its
    // target. Each tick starts hidden, so a visible one proves a find.
    std::string list;
    for (int i = 0; i < 10; ++i) {
        list += std::string(i ? "," : "") + R"({"name": ")" + GetObjectScript::kTargetNames[size_t(i)] +
                R"(", "children": [{"name": "Tick", "active": false}]})";
    }
    // Each piece begins with a comma, so it can only follow an object already in the array; the
    // sound objects come before the first one.
    auto hidden = [](const std::string& name, const std::string& tag, const std::string& target) {
        return R"(, {"name": ")" + name + R"(", "tag": ")" + tag +
               R"(", "components": [{"type": "GetObjectScript", "Target1": ")" + target +
               R"(", "ScorePopUp": "Canvas/Warning", "AddScoreText": "Canvas/Added"}]})";
    };
    std::string objects;
    // The names are indexed directly, so targets must not exceed ten.
    for (int i = 0; i < targets; ++i) {
        const char* tag = GetObjectScript::kTargetNames[size_t(i)];
        objects += hidden("T" + std::to_string(i + 1), tag, tag);
    }
    // Its tag differs from its target, which makes every tap on it a wrong one. The gem below has
    // a matching tag, but its name is not in the list.
    objects += hidden("Decoy", "Untagged", "One");
    objects += hidden("Gem", "Gem", "Gem");
    if (withFinish) objects += R"(, {"name": "Finish", "components": [{"type": "FinalPosScriptNew"}]})";
    return R"({"version": 1, "objects": [
      {"name": "Controller", "components": [{"type": "GameplayScript", "Target_No_Of_Object": )" +
           std::to_string(targetNoOfObject) + R"(,
          "RewardText": "Canvas/Reward", "FoundObjectText": "Canvas/Found"}]},
      {"name": "Canvas", "children": [
          {"name": "Reward", "components": [{"type": "Text"}]},
          {"name": "Found", "components": [{"type": "Text"}]},
          {"name": "Added", "active": false}, {"name": "Warning", "active": false},
          {"name": "List", "children": [)" +
           list + R"(]}]},
      {"name": "LevelFailsound", "components": [{"type": "AudioSource"}]},
      {"name": "LevelCompleteSound", "components": [{"type": "AudioSource"}]})" +
           objects + "]}";
}

class HiddenObjectTest : public play_test::PlayFixture {
protected:
    // targetNoOfObject is one less than the number of targets: 5 goes with 6 objects and a label
    // reading "0/6". Tests that pass their own numbers keep this relation, as with 1 and 2, or 0
    // and 1.
    void StartLevel(int cash, int targetNoOfObject = 5, int targets = 6, bool withFinish = true) {
        store().SetInt("UserCash", cash);
        LoadJson(HiddenObjectLevel(targetNoOfObject, targets, withFinish), "Level1");
        Frame(kFrame);
    }
    void Tap(const std::string& path) { Comp<GetObjectScript>(path)->OnTap(); }
    int Cash() { return store().GetInt("UserCash", -1); }
    std::string Label(const std::string& path) { return Comp<rt::Text>(path)->text; }
    // Looks only at the tick's own active flag, not at whether its parents are shown.
    bool Ticked(const std::string& entry) { return Shown("Canvas/List/" + entry + "/Tick"); }
    int Plays(const std::string& sound) { return Comp<rt::AudioSource>(sound)->playCount; }
};

TEST_F(HiddenObjectTest, SceneStartKeepsTheStoredCashAndShowsIt) {
    GetObjectScript::FoundHiddenObj = 4;  // left from an earlier level
    StartLevel(700);
    EXPECT_EQ(Label("Canvas/Found"), "0/6");
    EXPECT_EQ(Cash(), 700);
    EXPECT_EQ(Label("Canvas/Reward"), " 700");
    EXPECT_EQ(GetObjectScript::FoundHiddenObj, 0);
    EXPECT_FALSE(GetObjectScript::isGameComp);
    EXPECT_EQ(Comp<GetObjectScript>("T1")->totalObjectToFount, 5);
}

TEST_F(HiddenObjectTest, FindsPayTickTheListAndCountAgainstTheTotal) {
    StartLevel(700);
    Tap("T1");
    EXPECT_EQ(Cash(), 800);
    EXPECT_EQ(Label("Canvas/Reward"), " 800");
    EXPECT_EQ(Label("Canvas/Found"), "1/6");
    EXPECT_TRUE(Ticked("One"));
    EXPECT_FALSE(Ticked("Two"));
    EXPECT_FALSE(Shown("T1"));
    EXPECT_TRUE(Shown("Canvas/Added"));
    EXPECT_TRUE(log().Contains(" 800"));
    EXPECT_TRUE(log().Contains("1"));

    // The second find comes 1 s after the first. The 15 frames further down then bring the first
    // find's age to 1.9375 s, and one more makes it exactly 2 s.
    RunFor(1.0f, kFrame);
    Tap("T2");
    EXPECT_EQ(Cash(), 900);
    EXPECT_EQ(Label("Canvas/Found"), "2/6");
    EXPECT_TRUE(Ticked("Two"));
    // Each find hides the shared label 2 s after it: the first one's timer ends it.
    Frames(15, kFrame);
    EXPECT_TRUE(Shown("Canvas/Added"));
    Frame(kFrame);
    EXPECT_FALSE(Shown("Canvas/Added"));
}

TEST_F(HiddenObjectTest, FindsSaturateTheCash) {
    // 47 below the largest int, so adding 100 would overflow; the cash stops at 2147483647.
    StartLevel(2147483600);
    Tap("T1");
    EXPECT_EQ(Cash(), 2147483647);
}

TEST_F(HiddenObjectTest, ATargetOutsideTheTenNamesPaysEveryTimeButIsNeverCounted) {
    StartLevel(0);
    Tap("Gem");
    Frame(kFrame);
    Tap("Gem");
    EXPECT_EQ(Cash(), 200);
    EXPECT_EQ(Label("Canvas/Found"), "0/6");
    // An uncounted target stays in the scene, which is why it can be tapped and paid for again:
    // two taps give 200.
    EXPECT_TRUE(Shown("Gem"));
    EXPECT_EQ(GetObjectScript::FoundHiddenObj, 0);
    EXPECT_EQ(log().Count("0"), 2u);
}

TEST_F(HiddenObjectTest, WrongTapsWarnAndTheThirdAndLaterFailTheLevelOnce) {
    StartLevel(500);
    Tap("Decoy");
    EXPECT_TRUE(Shown("Canvas/Warning"));
    Frame(kFrame);
    Tap("Decoy");
    // Lets the second warning run out, so the checks below see the state after both forgiven taps.
    RunFor(2.0f, kFrame);
    // Two forgiven taps: the warning is gone and nothing else happened.
    EXPECT_FALSE(Shown("Canvas/Warning"));
    EXPECT_EQ(ads().interstitialsShown(), 0);
    EXPECT_FALSE(GameplayScript::isGameComplete);

    Tap("Decoy");  // third
    Frame(kFrame);
    Tap("Decoy");  // fourth, within 2 s of the third
    // The third tap is now 2.0625 s old and the fourth 2 s, so each has shown its advert. The
    // level itself has not failed yet.
    RunFor(2.0f, kFrame);
    EXPECT_EQ(ads().interstitialsShown(), 2);
    EXPECT_EQ(store().GetInt("TotalScore", -1), 500);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    // Brings the third tap to 3.9375 s; the single frame after it reaches 4 s, when the failure
    // lands.
    RunFor(1.875f, kFrame);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    Frame(kFrame);
    // Both failures reach the controller; it banks and plays the fail sound once.
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_EQ(Plays("LevelFailsound"), 1);
    EXPECT_EQ(Cash(), 500);
    EXPECT_TRUE(Shown("Decoy"));
}

TEST_F(HiddenObjectTest, TheLastFindCompletesTheLevelThroughTheFinish) {
    // Two targets with a controller number of 1, so the first find already leaves only the last
    // target.
    StartLevel(0, 1, 2);
    Tap("T1");
    EXPECT_EQ(Label("Canvas/Found"), "1/2");
    EXPECT_TRUE(GetObjectScript::isGameComp);  // armed: one target left
    RunFor(2.0f, kFrame);                      // the first find's label is gone

    Tap("T2");
    EXPECT_EQ(Label("Canvas/Found"), "2/2");
    EXPECT_TRUE(Ticked("Two"));
    EXPECT_FALSE(Shown("T2"));
    // The last find pays but does not show the added-cash label. This check relies on the earlier
    // 2 s wait, without which the first find's label could still be up.
    EXPECT_FALSE(Shown("Canvas/Added"));
    EXPECT_EQ(Cash(), 200);
    EXPECT_TRUE(log().Contains("here i am"));
    EXPECT_TRUE(log().Contains(" 200"));

    // Completion comes in two steps of 2 s: first the score is banked and the advert shown, then
    // the sound plays and the level counts as complete.
    RunFor(2.0f, kFrame);
    EXPECT_FALSE(GetObjectScript::isGameComp);
    EXPECT_EQ(store().GetInt("TotalScore", -1), 200);
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_EQ(Plays("LevelCompleteSound"), 0);
    RunFor(2.0f, kFrame);
    EXPECT_EQ(Plays("LevelCompleteSound"), 1);
    EXPECT_TRUE(GameplayScript::isGameComplete);
}

TEST_F(HiddenObjectTest, TheLastFindCompletesALevelWithoutAFinishAndASingleTargetLevel) {
    for (bool withFinish : {false, true}) {
        SCOPED_TRACE(withFinish ? "with a finish" : "without a finish");
        // Each pass gets a new engine, so the advert settings made in SetUp have to be made again.
        MakeEngine();
        ads().showSeconds = 0;
        ads().loadSeconds = 0.01f;
        ads().SetInterstitialLoaded(true);
        StartLevel(0, 0, 1, withFinish);
        // With a controller number of 0, the count of 0 at scene start already means one target
        // left, so the flag is set before any tap.
        EXPECT_TRUE(GetObjectScript::isGameComp);
        Tap("T1");
        EXPECT_EQ(Label("Canvas/Found"), "1/1");
        RunFor(4.0f, kFrame);
        EXPECT_EQ(Plays("LevelCompleteSound"), 1);
        EXPECT_EQ(ads().interstitialsShown(), 1);
    }
}

TEST_F(HiddenObjectTest, WrongTapsDoNothingWhileOnlyTheLastTargetIsLeft) {
    StartLevel(300, 0, 1);
    // Four taps are one more than it takes to fail a level normally, so a missing guard would
    // show.
    for (int i = 0; i < 4; ++i) {
        Tap("Decoy");
        EXPECT_FALSE(Shown("Canvas/Warning"));
        Frame(kFrame);
    }
    // The third tap is 4.125 s old at the end of this wait, past the 4 s at which a failure would
    // have landed.
    RunFor(4.0f, kFrame);
    EXPECT_EQ(ads().interstitialsShown(), 0);
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_EQ(Plays("LevelFailsound"), 0);
}

TEST_F(HiddenObjectTest, AnObjectShownLaterDoesNotUndoTheFinds) {
    StartLevel(0);
    Obj("Gem")->SetActive(false);
    Tap("T1");
    // The find count is shared by all hidden objects. If showing this one reset it to 0, the next
    // find would read "1/6" instead of "2/6".
    Obj("Gem")->SetActive(true);  // its scene start runs now
    Frame(kFrame);
    EXPECT_EQ(GetObjectScript::FoundHiddenObj, 1);
    Tap("T2");
    EXPECT_EQ(Label("Canvas/Found"), "2/6");
}

class PickUpPromptTest : public play_test::PlayFixture {};

TEST_F(PickUpPromptTest, ShowsThePromptWhenThePointerRayMissesEverything) {
    // The scene has no colliders, so a ray from any pointer position misses. The prompt starts
    // hidden, so only the script can have shown it.
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Prompt", "active": false},
      {"name": "Picker", "components": [{"type": "RayCastScript", "PickUpbtn": "Prompt"}]}]})");
    // Queued before the frame, so the script sees this pointer position when the frame runs.
    input().QueuePointerMove({480, 270});
    Frame(kFrame);
    EXPECT_TRUE(Shown("Prompt"));
}

}  // namespace
