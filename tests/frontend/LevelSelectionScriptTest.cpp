/*
 * Exercises the level selection screen: which levels are locked, what a level press sets going,
 * and where the back buttons lead. LevelScene builds the scene as JSON text and Open loads it over
 * whatever the store holds, so totalLevels must be written before Open. A press stores the level
 * at once, shows an advert after half a second if one is loaded, and loads the level two seconds
 * after the press. The tests step through those delays in frames of 1/16 s, which add up exactly,
 * so they can check the last frame before a deadline and the deadline itself.
 */
#include "frontend/LevelSelectionScript.h"

#include "FrontendFixture.h"

namespace {

// Ten level buttons in a row and, drawn over them, the ten lock marks under "Locks".
std::string LevelScene() {
    std::string buttons, locks;
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i + 1);
        // A button and its lock share one rectangle, so a shown lock covers its button completely.
        // Centres run from -450 to 450 in steps of 100, which leaves gaps of 20 between the
        // squares of 80.
        std::string rect = R"({"type": "UiRect", "anchor": [0.5, 0.5], "sizeDelta": [80, 80], "anchoredPosition": [)" +
                           std::to_string(-450 + 100 * i) + ", 0]}";
        // Names count from 1 but the press argument counts from 0: the button Level4 sends 3.
        buttons +=
            std::string(i ? "," : "") + R"({"name": "Level)" + n + R"(", "components": [)" + rect +
            R"(, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Levels", "op": "LevelButtonClicked", "arg": )" +
            std::to_string(i) + "}]}]}";
        locks += std::string(i ? "," : "") + R"({"name": "Lock)" + n + R"(", "components": [)" + rect +
                 R"(, {"type": "Image", "raycastTarget": true}]})";
    }
    constexpr const char* kFull =
        R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})";
    // Locks must come after Buttons among the canvas's children: later ones are drawn on top and
    // take the press first, which the lock test depends on.
    return std::string(R"({"version": 1, "objects": [
      {"name": "Levels", "components": [{"type": "LevelSelectionScript"}]},
      {"name": "Loading", "components": [{"type": "Image"}]},
      {"name": "buttonclick", "components": [{"type": "AudioSource"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, )") +
           kFull + R"(], "children": [
        {"name": "Buttons", "components": [)" +
           kFull + R"(], "children": [)" + buttons + R"(]},
        {"name": "Locks", "components": [)" +
           kFull + R"(], "children": [)" + locks + R"(]}]}]})";
}

class LevelSelectionTest : public frontend_test::FrontendFixture {
protected:
    // The time scale starts at 0 to show that opening the screen sets it to 1. The loading image
    // is switched off before the first frame, so when it is on later, a press did it.
    void Open() {
        engine().SetTimeScale(0);
        LoadJson(LevelScene(), "LevelSelection");
        Comp<rt::Image>("Loading")->SetEnabled(false);  // the loading panel starts switched off
        Frame(kFrame);
    }
    LevelSelectionScript& screen() { return *Comp<LevelSelectionScript>("Levels"); }
    bool LockShown(int level) { return Shown("Canvas/Locks/Lock" + std::to_string(level)); }
};

TEST_F(LevelSelectionTest, LockMarksCoverEveryLevelAboveTotalLevels) {
    struct Case {
        int totalLevels;  // 0: never written
        int open;
    };
    // The never-written case comes first: the store carries over between cases.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 5}, Case{11, 10}, Case{-3, 0}}) {
        SCOPED_TRACE("totalLevels " + std::to_string(c.totalLevels));
        // 0 skips the write, so this case tests a missing key and not a stored 0.
        if (c.totalLevels) store().SetInt("totalLevels", c.totalLevels);
        Open();
        for (int level = 1; level <= 10; ++level) EXPECT_EQ(LockShown(level), level > c.open) << "level " << level;
        // CurrentLevel takes the stored total unchanged, even where the locks stop at their ends:
        // 11 opens ten levels but is kept as 11, and -3 opens none but is kept as -3. A missing
        // total gives 1.
        EXPECT_EQ(store().GetInt("CurrentLevel"), c.totalLevels ? c.totalLevels : 1);
        EXPECT_EQ(engine().timeScale(), 1.0f);
    }
}

TEST_F(LevelSelectionTest, LevelButtonShowsLoadingThenTheAdvertThenLoadsTheLevel) {
    Open();
    ads().SetInterstitialLoaded(true);
    screen().LevelButtonClicked(3);
    EXPECT_EQ(store().GetInt("CurrentLevel"), 4);
    EXPECT_TRUE(Comp<rt::Image>("Loading")->enabled());
    EXPECT_TRUE(log().Contains("Currentr Level is 4"));
    EXPECT_EQ(Clicks(), 1);

    // Seven frames of 1/16 s end one frame short of the advert. After the eighth, 23 more make
    // 31/16 = 1.9375 s, one frame short of the load.
    Frames(7, kFrame);  // 0.4375 s
    EXPECT_EQ(ads().interstitialsShown(), 0);
    Frame(kFrame);  // 0.5 s
    EXPECT_EQ(ads().interstitialsShown(), 1);
    ads().Finish(rt::ShowResult::Finished);  // closed at once: the game stood still under it

    Frames(23, kFrame);  // 1.9375 s
    EXPECT_EQ(engine().sceneName(), "LevelSelection");
    Frame(kFrame);  // 2.0 s
    EXPECT_EQ(engine().sceneName(), "Level4");
}

TEST_F(LevelSelectionTest, TheLevelLoadsWithoutAnAdvertToShow) {
    Open();
    screen().LevelButtonClicked(0);
    // The load keeps its two seconds even when no advert is ready at the half-second mark.
    RunFor(2.0f, kFrame);
    EXPECT_EQ(ads().interstitialsShown(), 0);
    EXPECT_EQ(engine().sceneName(), "Level1");
}

// The first press is at 0 s and the second at 1.0 s, so the adverts fall at 0.5 s and 1.5 s. The
// load set going by the first press still fires at 2.0 s, but it opens Level7: the level is looked
// up when the load fires, not when it is asked for.
TEST_F(LevelSelectionTest, ASecondPressBeforeTheLoadChangesTheLevelAndShowsItsOwnAdvert) {
    Open();
    ads().SetInterstitialLoaded(true);
    screen().LevelButtonClicked(2);
    RunFor(0.5f, kFrame);
    EXPECT_EQ(ads().interstitialsShown(), 1);
    ads().Finish(rt::ShowResult::Finished);  // each advert is closed at once
    RunFor(0.5f, kFrame);
    ads().SetInterstitialLoaded(true);
    screen().LevelButtonClicked(6);
    EXPECT_TRUE(log().Contains("Currentr Level is 7"));
    RunFor(0.5f, kFrame);
    EXPECT_EQ(ads().interstitialsShown(), 2);
    ads().Finish(rt::ShowResult::Finished);
    RunFor(0.4375f, kFrame);  // the first load is due at 2.0 s after the first press
    EXPECT_EQ(engine().sceneName(), "LevelSelection");
    Frame(kFrame);
    EXPECT_EQ(engine().sceneName(), "Level7");
    EXPECT_EQ(ads().interstitialsShown(), 2);
}

TEST_F(LevelSelectionTest, AShownLockMarkTakesThePressOfItsButton) {
    store().SetInt("totalLevels", 2);
    Open();
    Tap("Canvas/Buttons/Level3");
    EXPECT_EQ(Comp<rt::Button>("Canvas/Buttons/Level3")->clickCount, 0);
    EXPECT_EQ(store().GetInt("CurrentLevel"), 2);
    EXPECT_FALSE(Comp<rt::Image>("Loading")->enabled());
    // No delayed call is waiting, so the covered press started neither the advert nor the load.
    EXPECT_EQ(engine().pendingInvokes(), 0u);

    Tap("Canvas/Buttons/Level2");
    EXPECT_EQ(Comp<rt::Button>("Canvas/Buttons/Level2")->clickCount, 1);
    // CurrentLevel was already 2 from opening the screen, so the click count and the log line are
    // what show that this press arrived.
    EXPECT_EQ(store().GetInt("CurrentLevel"), 2);
    EXPECT_TRUE(log().Contains("Currentr Level is 2"));
    RunFor(2.0f, kFrame);
    EXPECT_EQ(engine().sceneName(), "Level2");
}

TEST_F(LevelSelectionTest, BackOpensTheGarageAndBackButtonSettingReopensTheScreen) {
    Open();
    screen().SelectButtonClicked();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(engine().sceneLoadPending());
    screen().BackButtonClicked();
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(engine().pendingSceneName(), "BusSelection");
    screen().BackButtonSetting();
    // The later request replaces the one for BusSelection, and the next frame carries out the
    // newer one alone.
    EXPECT_EQ(engine().pendingSceneName(), "LevelSelection");
    Frame(kFrame);
    EXPECT_EQ(engine().sceneName(), "LevelSelection");
}

}  // namespace
