/*
 * Exercises the character selection screen: browsing four models, buying one with stored cash,
 * selecting one for the level screen and earning cash from a rewarded video. A test writes the
 * store keys it needs, then StartGarage loads a small JSON scene and runs one frame. After that
 * the tests mostly call the button handlers directly and read the result back from the store, the
 * labels, the active objects and the requested scene. Store, log and advert counts carry over when
 * a test starts the garage again, so the loops reset or subtract whatever they compare.
 */
#include "frontend/BusSelectionScriptNew.h"

#include "FrontendFixture.h"

namespace {

// The starting states are chosen to expose a start that does nothing: M1 is off and the other
// models are on, and the labels hold the words "cash" and "price" until the script writes them.
// Prices begin at character 2, so character n costs busPrices[n - 2]: 1500 for character 2 and
// 5000 for character 4.
constexpr const char* kGarageScene = R"({"version": 1, "objects": [
  {"name": "Garage", "components": [{"type": "BusSelectionScriptNew",
      "cashText": "Cash", "BuyButton": "Buy", "Locked": "Lock", "busPrices": [1500, 3000, 5000],
      "BusPriceText": "Price", "BuyDialog": "BuyDialog", "NotEnoughCashDialog": "NoCash",
      "leftButton": "Left", "rightButton": "Right", "VideoButton": "Video",
      "Bus5": "M1", "Bus6": "M2", "Bus7": "M3", "Bus8": "M4"}]},
  {"name": "Cash", "components": [{"type": "Text", "text": "cash"}]},
  {"name": "Price", "components": [{"type": "Text", "text": "price"}]},
  {"name": "Buy"}, {"name": "Lock"},
  {"name": "BuyDialog", "active": false}, {"name": "NoCash", "active": false},
  {"name": "Left"}, {"name": "Right"}, {"name": "Video"},
  {"name": "M1", "active": false}, {"name": "M2"}, {"name": "M3"}, {"name": "M4"},
  {"name": "buttonclick", "components": [{"type": "AudioSource"}]}
]})";

class GarageTest : public frontend_test::FrontendFixture {
protected:
    // Cash goes into the store before the load because the label must show it after the first
    // frame. The time scale is set to 0 so that a test can see the start of the screen bring it
    // back to 1.
    void StartGarage(int cash) {
        store().SetInt("UserCash", cash);
        engine().SetTimeScale(0);
        LoadJson(kGarageScene, "BusSelection");
        Frame(kFrame);
    }
    BusSelectionScriptNew& garage() { return *Comp<BusSelectionScriptNew>("Garage"); }
    std::string Label(const std::string& path) { return Comp<rt::Text>(path)->text; }
    int ShownModel() {
        // Stays at -1 once two models are found, since -1 counts as shown too: M1, M2 and M3
        // together give 1, then -1, then -1. No model at all gives 0.
        int shown = 0;
        for (int n = 1; n <= 4; ++n)
            if (Shown("M" + std::to_string(n))) shown = shown ? -1 : n;
        return shown;  // -1 when more than one is shown
    }
    // Browses right from character 1 to character n.
    void BrowseTo(int n) {
        // Makes n - 1 presses, so it is right only while character 1 is on show, as it is after
        // StartGarage. BrowseTo(2) is a single press.
        for (int i = 1; i < n; ++i) garage().RightButtonClicked();
        Frame(kFrame);
    }
    // Fits characters 2 and 3, which have a neighbour on both sides. Character 1 hides Left and
    // character 4 hides Right whatever their status.
    void ExpectLockedButtons(bool shown) {
        for (const char* o : {"Buy", "Lock", "Left", "Right"}) EXPECT_EQ(Shown(o), shown) << o;
    }
};

TEST_F(GarageTest, SceneStartShowsCharacterOneAndTheCashWithALeadingBlank) {
    StartGarage(1200);
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_FALSE(Shown("Left"));
    EXPECT_TRUE(Shown("Right"));
    // The blank marks the label as written by the start. A sale or a reward writes the bare
    // number, which lets other tests tell whether the label was refreshed.
    EXPECT_EQ(Label("Cash"), " 1200");
    EXPECT_EQ(engine().timeScale(), 1.0f);
    // The status display of character 1 is left as the scene has it.
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_EQ(Label("Price"), "price");
}

// Character 3 is the one owned in the store, so the walk passes from locked to owned and back in
// both directions.
TEST_F(GarageTest, BrowsingShowsEachCharactersModelArrowsAndStatus) {
    store().SetInt("Bus3Status", 1);
    StartGarage(0);
    struct Step {
        bool right;
        int model;
        bool locked;
        const char* price;
    };
    // Each step presses from where the one before ended: 2, 3, 4, then back over 3 and 2 to 1.
    // Returning to character 1 shows it as owned with an empty price although it has no status
    // key, while the start leaves that display alone.
    const Step steps[] = {
        {true, 2, true, "1500 Score"}, {true, 3, false, ""},           {true, 4, true, "5000 Score"},
        {false, 3, false, ""},         {false, 2, true, "1500 Score"}, {false, 1, false, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("character " + std::to_string(s.model));
        if (s.right)
            garage().RightButtonClicked();
        else
            garage().LeftButtonClicked();
        Frame(kFrame);
        EXPECT_EQ(ShownModel(), s.model);
        EXPECT_EQ(Shown("Lock"), s.locked);
        EXPECT_EQ(Shown("Buy"), s.locked);
        EXPECT_EQ(Label("Price"), s.price);
        EXPECT_EQ(Shown("Left"), s.model != 1);
        EXPECT_EQ(Shown("Right"), s.model != 4);
    }
}

// 7 is neither locked (0) nor owned (1), so browsing to character 2 must leave the lock and the
// price label as the scene file set them.
TEST_F(GarageTest, AStatusOutsideItsCodingChangesNothing) {
    store().SetInt("Bus2Status", 7);
    StartGarage(0);
    BrowseTo(2);
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_EQ(Label("Price"), "price");
}

TEST_F(GarageTest, OwnedDisplayHidesTheSceneObjectLockedWhenTheFieldIsUnset) {
    std::string scene = kGarageScene;
    // Both texts replaced are exactly 16 characters long, quotes and braces included. Changing the
    // scene's spelling or spacing breaks the search, and replace then throws because find returned
    // npos.
    scene.replace(scene.find(R"("Locked": "Lock")"), 16, R"("Locked": null)");
    scene.replace(scene.find(R"({"name": "Lock"})"), 16, R"({"name": "locked"})");
    LoadJson(scene, "BusSelection");
    Frame(kFrame);
    // Going right and back left is needed because the start does not touch character 1's status
    // display; browsing onto it does.
    garage().RightButtonClicked();
    garage().LeftButtonClicked();
    EXPECT_FALSE(Shown("locked"));
}

TEST_F(GarageTest, BuyOpensTheDialogTheCashAllows) {
    struct Case {
        int cash;
        bool enough;
    };
    // The price of character 2 is 1500 and the limit is inclusive: 1499 is refused and 1500 is
    // enough. Starting the garage anew in each pass also closes the dialog the last pass opened.
    for (const Case& c : {Case{1200, false}, Case{1499, false}, Case{1500, true}, Case{2000, true}}) {
        SCOPED_TRACE("cash " + std::to_string(c.cash));
        StartGarage(c.cash);
        BrowseTo(2);
        garage().BuyButtonClicked();
        Frame(kFrame);
        EXPECT_EQ(Shown("BuyDialog"), c.enough);
        EXPECT_EQ(Shown("NoCash"), !c.enough);
        ExpectLockedButtons(false);  // the arrows stay hidden while a dialog is open
    }
}

TEST_F(GarageTest, TooLittleCashRefusesTheSaleAndOkReturnsToBrowsing) {
    StartGarage(1200);
    BrowseTo(2);
    garage().BuyButtonClicked();
    // Called without a frame after the buy press: the handlers change the dialogs at once, and the
    // frame follows before the checks.
    garage().OkButtonNotEnoughCash();
    Frame(kFrame);
    EXPECT_FALSE(Shown("NoCash"));
    ExpectLockedButtons(true);
    EXPECT_EQ(store().GetInt("UserCash"), 1200);
    EXPECT_EQ(store().GetInt("Bus2Status"), 0);
}

// The price is taken from the cash, 2000 - 1500 = 500, and the status key turns to 1. No frame
// runs between the Yes press and the checks, so the handler itself has to refresh the buttons and
// both labels.
TEST_F(GarageTest, YesBuysTheCharacterAndItCanThenBeSelected) {
    StartGarage(2000);
    BrowseTo(2);
    garage().BuyButtonClicked();
    garage().YesButtonClickedBuyDialog();
    EXPECT_FALSE(Shown("BuyDialog"));
    EXPECT_TRUE(Shown("Left"));
    EXPECT_TRUE(Shown("Right"));
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_FALSE(Shown("Buy"));
    EXPECT_EQ(store().GetInt("Bus2Status"), 1);
    EXPECT_EQ(store().GetInt("UserCash"), 500);
    EXPECT_EQ(Label("Cash"), "500");
    EXPECT_EQ(Label("Price"), "");

    garage().SelectButtonClicked();
    EXPECT_EQ(store().GetInt("SelectedBus"), 2);
    // Selecting requests the scene, and the change itself happens during the next frame.
    EXPECT_EQ(engine().pendingSceneName(), "LevelSelection");
    Frame(kFrame);
    EXPECT_EQ(engine().sceneName(), "LevelSelection");
}

TEST_F(GarageTest, NoClosesTheBuyDialogWithoutASale) {
    StartGarage(2000);
    BrowseTo(2);
    garage().BuyButtonClicked();
    garage().NoButtonClickedBuyDialog();
    EXPECT_FALSE(Shown("BuyDialog"));
    ExpectLockedButtons(true);
    EXPECT_EQ(store().GetInt("UserCash"), 2000);
    // Checks that the key is absent, which is stricter than reading 0: declining must not write a
    // status at all.
    EXPECT_FALSE(store().HasKey("Bus2Status"));
}

TEST_F(GarageTest, SelectOnALockedCharacterOpensTheBuyFlowAndKeepsTheChoice) {
    // A choice other than character 2 is stored first, so a select that wrongly wrote the locked
    // character would show up as 2.
    store().SetInt("SelectedBus", 3);
    StartGarage(2000);
    BrowseTo(2);
    garage().SelectButtonClicked();
    EXPECT_TRUE(Shown("BuyDialog"));
    EXPECT_EQ(store().GetInt("SelectedBus"), 3);
    EXPECT_FALSE(engine().sceneLoadPending());
}

// Nothing has written Bus1Status here, so character 1 must count as owned without it.
TEST_F(GarageTest, SelectOnCharacterOneNeedsNoStatusKey) {
    StartGarage(0);
    garage().SelectButtonClicked();
    EXPECT_EQ(store().GetInt("SelectedBus"), 1);
    EXPECT_EQ(engine().pendingSceneName(), "LevelSelection");
}

// A finished video adds 500, so 1200 becomes 1700. The skipped and failed ones leave the cash
// alone and also leave the label as the start wrote it, with its blank.
TEST_F(GarageTest, RewardedVideoPaysOnlyWhenFinished) {
    struct Case {
        rt::ShowResult result;
        int cash;
        rt::LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {rt::ShowResult::Finished, 1700, rt::LogLevel::Info, "The ad was successfully shown."},
        {rt::ShowResult::Skipped, 1200, rt::LogLevel::Info, "The ad was skipped before reaching the end."},
        {rt::ShowResult::Failed, 1200, rt::LogLevel::Error, "The ad failed to be shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log().Clear();
        StartGarage(1200);
        // Keeps the video open until Finish is called, which lets each case choose the result.
        ads().SetAutoFinish(false);
        ads().SetVideoReady(true);
        garage().VideoButtonClicked();
        ASSERT_TRUE(ads().showingVideo());
        ads().Finish(c.result);
        EXPECT_EQ(store().GetInt("UserCash"), c.cash);
        EXPECT_EQ(Label("Cash"), c.result == rt::ShowResult::Finished ? "1700" : " 1200");
        ASSERT_FALSE(log().Lines().empty());
        EXPECT_EQ(log().Lines().back().text, c.line);
        EXPECT_EQ(log().Lines().back().level, c.level);
    }
}

TEST_F(GarageTest, AVideoReportedTwicePaysOnce) {
    StartGarage(0);
    // Each handler pays for one video: the second call neither adds cash nor logs again.
    auto handler = garage().RewardedResultHandler();
    handler(rt::ShowResult::Finished);
    handler(rt::ShowResult::Finished);
    EXPECT_EQ(store().GetInt("UserCash"), 500);
    EXPECT_EQ(log().Count("The ad was successfully shown."), 1u);

    // Through the service, and a second video pays again.
    ads().SetAutoFinish(false);
    // Each pass gets a handler of its own, so both videos pay once despite the doubled reports:
    // 500 + 2 * 500 = 1500.
    for (int video = 1; video <= 2; ++video) {
        ads().SetVideoReady(true);
        garage().VideoButtonClicked();
        ads().Finish(rt::ShowResult::Finished);
        ads().Finish(rt::ShowResult::Finished);
    }
    EXPECT_EQ(store().GetInt("UserCash"), 1500);
    // A late report of an earlier video pays nothing.
    handler(rt::ShowResult::Finished);
    EXPECT_EQ(store().GetInt("UserCash"), 1500);
}

TEST_F(GarageTest, VideoRewardSaturatesAtTheTopOfTheCashRange) {
    // Adding 500 here would pass the top of the range by 400, so the sum has to stop at INT32_MAX
    // instead of overflowing.
    StartGarage(INT32_MAX - 100);
    garage().HandleShowResult(rt::ShowResult::Finished);
    EXPECT_EQ(store().GetInt("UserCash"), INT32_MAX);
    EXPECT_EQ(Label("Cash"), std::to_string(INT32_MAX));
}

TEST_F(GarageTest, VideoButtonFollowsAnyReadyVideoButOnlyTheRewardedPlacementPlays) {
    StartGarage(0);
    EXPECT_FALSE(Shown("Video"));
    ads().SetVideoReady(true);
    Frame(kFrame);
    EXPECT_TRUE(Shown("Video"));
    ads().SetVideoReady(false);
    // The video is gone but the button has not been updated yet, as that happens in a frame. A
    // press in this gap must show nothing.
    garage().VideoButtonClicked();
    EXPECT_EQ(ads().videosShown(), 0);
    Frame(kFrame);
    EXPECT_FALSE(Shown("Video"));
}

TEST_F(GarageTest, BackShowsAReadyVideoThenOpensTheMenuWithoutAClick) {
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "video ready" : "no video");
        StartGarage(0);
        ads().SetVideoReady(ready);
        // The count of shown videos runs on across both passes, so the difference is compared.
        int before = ads().videosShown();
        garage().BackButtonClicked();
        EXPECT_EQ(ads().videosShown() - before, ready ? 1 : 0);
        EXPECT_EQ(engine().pendingSceneName(), "MainMenu");
        EXPECT_EQ(Clicks(), 0);
        // Lets the requested menu load happen, so the next pass does not begin with it still
        // pending.
        Frame(kFrame);
    }
}

TEST_F(GarageTest, CheatOwnsEveryCharacter) {
    StartGarage(0);
    garage().Cheat();
    // Character 1 gets a status key here too, though it can be selected without one.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(store().GetInt("Bus" + std::to_string(n) + "Status"), 1) << n;
}

}  // namespace
