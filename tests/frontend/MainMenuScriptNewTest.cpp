/*
 * Exercises the main menu: the rate prompt that returns every third start, the back key and exit
 * dialog, the store links and the buttons that lead to the garage. MainMenuTest runs on a tiny
 * scene and mostly calls the handlers directly, while MenuSceneTest loads the game's own menu to
 * check its panels and the note for a failed link. The store outlives each scene load, so repeated
 * StartMenu calls act as successive starts of the game and move the start counter on. Adverts must
 * be finished by the test before it goes on with the next key press.
 */
#include "frontend/MainMenuScriptNew.h"

#include <string>
#include <vector>

#include "Fixture.h"
#include "FrontendFixture.h"
#include "engine/input/Input.h"
#include "engine/services/Adverts.h"
#include "frontend/StoreIds.h"
#include "frontend/StoreLinks.h"
#include "engine/ui/Ui.h"

namespace {

// Both dialogs start active, so finding them hidden after a start shows that the script closed
// them.
constexpr const char* kMenuScene = R"({"version": 1, "objects": [
  {"name": "Menu", "components": [{"type": "MainMenuScriptNew", "MainMenuButtons": "Buttons",
                                   "RateUsDialog": "RateUs", "ExitDialog": "Exit"}]},
  {"name": "Buttons"},
  {"name": "RateUs"},
  {"name": "Exit"},
  {"name": "buttonclick", "components": [{"type": "AudioSource"}]}
]})";

class MainMenuTest : public frontend_test::FrontendFixture {
protected:
    // One start of the menu scene.
    void StartMenu() {
        LoadJson(kMenuScene, "MainMenu");
        Frame(kFrame);
    }
    MainMenuScriptNew& menu() { return *Comp<MainMenuScriptNew>("Menu"); }
    // The device's back key goes down for one frame; it is let go at the next.
    void PressBackKey() {
        input().QueueKeyDown(rt::Key::Escape);
        Frame(kFrame);
        // Queued after the frame, so the release arrives with the next one. A second PressBackKey
        // straight after delivers the release and the new press in the same frame, and that still
        // counts as a separate press.
        input().QueueKeyUp(rt::Key::Escape);
    }
};

TEST_F(MainMenuTest, SetUpStartsTheVideoServiceAndHidesBothDialogs) {
    StartMenu();
    EXPECT_TRUE(ads().initialized());
    EXPECT_EQ(ads().gameId(), store_ids::kVideoAdId);
    EXPECT_FALSE(ads().testMode());
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_FALSE(Shown("Exit"));
    EXPECT_TRUE(Shown("Buttons"));
}

TEST_F(MainMenuTest, RateDialogOpensOnEveryThirdStart) {
    // A start looks at the counter it finds, a missing one counting as 1, and stores the next
    // number. Start 3 finds 3, opens the prompt in place of the buttons and leaves 4.
    for (int start = 1; start <= 7; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        StartMenu();
        bool rateDialog = start % 3 == 0;
        EXPECT_EQ(Shown("RateUs"), rateDialog);
        EXPECT_EQ(Shown("Buttons"), !rateDialog);
        EXPECT_EQ(store().GetInt("ShowRateDialog"), start + 1);
    }
}

TEST_F(MainMenuTest, RatingClosesTheDialogForGoodAndOpensTheStorePage) {
    // With 3 stored, the very next start opens the prompt.
    store().SetInt("ShowRateDialog", 3);
    StartMenu();
    ASSERT_TRUE(Shown("RateUs"));
    menu().LikeButtonClicked();
    EXPECT_EQ(store().GetInt("AlreadyRated"), 1);
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_TRUE(Shown("Buttons"));
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(engine().openedLinks().size(), 1u);
    EXPECT_EQ(engine().openedLinks()[0], std::string(links::kStorePage) + store_ids::kPackageId);
    // The range takes in starts 6, 9 and 12, which would bring the prompt back had AlreadyRated
    // not been set.
    for (int start = 4; start <= 12; ++start) {
        StartMenu();
        EXPECT_FALSE(Shown("RateUs")) << "start " << start;
    }
}

TEST_F(MainMenuTest, LaterBringsTheDialogBackThreeStartsLater) {
    store().SetInt("ShowRateDialog", 3);
    StartMenu();
    menu().LaterButtonClicked();
    EXPECT_EQ(store().GetInt("AlreadyRated"), 0);
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_TRUE(Shown("Buttons"));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(engine().openedLinks().empty());
    // The first start left the counter at 4. These two find 4 and 5 and stay quiet, and the third
    // finds 6 and opens the prompt again.
    StartMenu();
    StartMenu();
    EXPECT_FALSE(Shown("RateUs"));
    StartMenu();
    EXPECT_TRUE(Shown("RateUs"));
}

TEST_F(MainMenuTest, StartCounterSaturatesAtTheTopOfItsRange) {
    // One more would overflow a signed int, which is undefined in C++, so the counter has to stay
    // where it is.
    store().SetInt("ShowRateDialog", INT32_MAX);
    StartMenu();
    EXPECT_EQ(store().GetInt("ShowRateDialog"), INT32_MAX);
}

TEST_F(MainMenuTest, BackKeyOpensTheExitDialogWithAnAdvertEveryTime) {
    StartMenu();
    ads().SetInterstitialLoaded(true);
    PressBackKey();
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_FALSE(Shown("Buttons"));
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_EQ(Clicks(), 1);

    // Again while the dialog is open: a ready video comes before an interstitial.
    ads().Finish(rt::ShowResult::Skipped);
    ads().SetInterstitialLoaded(true);
    // Both kinds are ready, so the counts tell which was chosen: videos go to 1 while
    // interstitials stay at 1.
    ads().SetVideoReady(true);
    PressBackKey();
    EXPECT_EQ(ads().videosShown(), 1);
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_EQ(Clicks(), 2);

    // Let go, then held down over several frames: one more press only.
    ads().Finish(rt::ShowResult::Skipped);
    // This frame delivers the release queued by PressBackKey, and a release must not click.
    Frame(kFrame);
    EXPECT_EQ(Clicks(), 2);
    input().QueueKeyDown(rt::Key::Escape);
    // The click belongs to the moment the key goes down, so three frames of holding add one click,
    // not three.
    Frames(3, kFrame);
    EXPECT_EQ(Clicks(), 3);
}

// The back key with the rate prompt open closes it and goes on as from the buttons: an advert,
// then the exit dialog, never the two dialogs at once.
TEST_F(MainMenuTest, BackKeyOverTheRatePromptClosesItThenAsksWithAnAdvert) {
    store().SetInt("ShowRateDialog", 3);
    StartMenu();
    ASSERT_TRUE(Shown("RateUs"));
    ads().SetVideoReady(true);
    PressBackKey();
    EXPECT_FALSE(Shown("RateUs"));
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_FALSE(Shown("Buttons"));
    EXPECT_EQ(ads().videosShown(), 1);
    // One click for the whole key press, although it both closes the prompt and opens the exit
    // dialog.
    EXPECT_EQ(Clicks(), 1);
    // Closing the prompt with the back key counts as putting it off, so it may come back on a
    // later start.
    EXPECT_EQ(store().GetInt("AlreadyRated"), 0);
}

TEST_F(MainMenuTest, ExitDialogQuitsOnYesAndClosesOnNo) {
    StartMenu();
    menu().QuitButtonClicked();
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_EQ(Clicks(), 2);  // the quit button's click and the dialog's
    menu().NoButtonClicked();
    EXPECT_FALSE(Shown("Exit"));
    EXPECT_TRUE(Shown("Buttons"));
    EXPECT_FALSE(engine().quitRequested());
    menu().QuitButtonClicked();
    menu().YesButtonClicked();
    EXPECT_TRUE(engine().quitRequested());
    // Each quit press makes two clicks and each answer one: 2 + 1 + 2 + 1 = 6.
    EXPECT_EQ(Clicks(), 6);
}

TEST_F(MainMenuTest, MoreGamesOpensThePublishersListWithTheNameEncoded) {
    StartMenu();
    menu().MoreAppsButtonClicked();
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(engine().openedLinks().size(), 1u);
    const std::string& link = engine().openedLinks()[0];
    // Only the name is encoded. Encoding the whole link would also turn its own slashes and
    // question mark into escapes.
    EXPECT_EQ(link, links::kPublisherSearch + MainMenuScriptNew::EncodeForUrl(store_ids::kPublisher));
    EXPECT_EQ(link.find(' '), std::string::npos);
}

// Works on bytes, not characters: the accented letter is two bytes in UTF-8 and becomes %C3%A9,
// with capital hex digits. A blank becomes %20 and never a plus sign, while a real plus becomes
// %2B. Dot, tilde, underscore and hyphen pass through unchanged.
TEST_F(MainMenuTest, UrlEncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"Small Studio", "Small%20Studio"},
        {"com.studio.lanerunner", "com.studio.lanerunner"},
        {"A&B=C+D?#/", "A%26B%3DC%2BD%3F%23%2F"},
        {"Caf\xC3\xA9 ~_-", "Caf%C3%A9%20~_-"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MainMenuScriptNew::EncodeForUrl(c.text), c.encoded) << c.text;
}

TEST_F(MainMenuTest, ModeButtonsStoreTheirModeAndOpenTheGarageWithoutAClick) {
    struct Case {
        // Holds the handler to call on the menu of the current pass. The brackets around
        // menu().*c.press in the call are needed, because a call binds tighter than the .*
        // operator.
        void (MainMenuScriptNew::*press)();
        int mode;
    };
    const Case cases[] = {
        {&MainMenuScriptNew::FreeMode, 0}, {&MainMenuScriptNew::CareerMode, 1}, {&MainMenuScriptNew::GarageButton, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // 7 is none of the modes tested, so even the 0 of FreeMode has to be written to pass.
        store().SetInt("ModeSelection", 7);
        StartMenu();
        (menu().*c.press)();
        EXPECT_EQ(store().GetInt("ModeSelection"), c.mode);
        EXPECT_EQ(engine().pendingSceneName(), "BusSelection");
        // Read before the frame below, which replaces the scene that holds the click sound.
        EXPECT_EQ(Clicks(), 0);
        Frame(kFrame);
        EXPECT_EQ(engine().sceneName(), "BusSelection");
    }
}

// Play leaves ModeSelection alone in both states: a missing key stays missing, and a stored 2
// stays 2.
TEST_F(MainMenuTest, PlayKeepsTheStoredMode) {
    StartMenu();
    menu().PlayButtonClicked();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(engine().pendingSceneName(), "BusSelection");
    EXPECT_FALSE(store().HasKey("ModeSelection"));  // a fresh installation plays in mode 0
    Frame(kFrame);
    EXPECT_EQ(engine().sceneName(), "BusSelection");

    store().SetInt("ModeSelection", 2);
    StartMenu();
    menu().PlayButtonClicked();
    EXPECT_EQ(store().GetInt("ModeSelection"), 2);
}

TEST_F(MainMenuTest, BackButtonSettingOpensTheGarage) {
    StartMenu();
    menu().BackButtonSetting();
    EXPECT_EQ(engine().pendingSceneName(), "BusSelection");
    EXPECT_EQ(Clicks(), 0);
}

}  // namespace

namespace {

// The menu as the game ships it: a store link that cannot open says so for a moment.
class MenuSceneTest : public testing_support::EngineFixture {};

TEST_F(MenuSceneTest, AStoreLinkThatCannotOpenSaysSoForAMoment) {
    std::vector<std::string> asked;
    bool opens = false;
    // The handler takes its answer from opens by reference, so changing that variable later
    // switches links from failing to opening without setting a new handler.
    engine().SetLinkHandler([&](const std::string& url) {
        asked.push_back(url);
        return opens;
    });
    LoadScene("MainMenu");
    Frame();
    auto* menu = engine().FindObjectOfType<MainMenuScriptNew>();
    ASSERT_NE(menu, nullptr);
    menu->MoreAppsButtonClicked();
    Frame();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(Obj("Canvas/LinkNote")->activeSelf());
    EXPECT_EQ(Comp<rt::Text>("Canvas/LinkNote")->text, "The store could not be opened here");
    // The note goes away somewhere between these two checks. Steps of 0.1 s do not add up exactly
    // in binary, so the test leaves room on both sides of the limit.
    Frames(24, 0.1f);  // 2.4 s
    EXPECT_TRUE(Obj("Canvas/LinkNote")->activeSelf());
    Frames(2, 0.1f);  // 2.6 s
    EXPECT_FALSE(Obj("Canvas/LinkNote")->activeSelf());

    // A link that opens leaves the screen as it is.
    opens = true;
    menu->MoreAppsButtonClicked();
    Frame();
    // The second request did reach the handler, so the hidden note means success and not an
    // ignored press.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(Obj("Canvas/LinkNote")->activeSelf());
}

// The back key over the shipped menu's settings panel or rate prompt: the panel or prompt closes
// and the key goes on as from the buttons, with an advert and the exit dialog, never two
// dialogs at once.
TEST_F(MenuSceneTest, BackKeyOverThePanelOrThePromptClosesItThenAsksWithAnAdvert) {
    struct Case {
        const char* name;
        const char* open;  // what stands open when the key goes down
        bool settingsPanel;
    };
    for (const Case& c :
         {Case{"settings panel", "Canvas/SettingMenu", true}, Case{"rate prompt", "Canvas/RateUsDialog", false}}) {
        SCOPED_TRACE(c.name);
        // Adverts and input are fetched from the engine after it is made, so each pass needs its
        // own references. A new engine also lets the advert count be compared with a plain 1.
        MakeEngine();
        auto& ads = *engine().Get<rt::Adverts>();
        auto& input = *engine().Get<rt::Input>();
        // Repeats the advert settings of FrontendFixture, because this class derives from
        // EngineFixture directly and does not run that SetUp.
        ads.loadSeconds = -1;
        ads.SetVideoReady(false);
        ads.SetInterstitialLoaded(false);
        // A counter of 3 makes this first start open the prompt. The settings panel pass leaves
        // the counter alone and opens its panel with the button below.
        if (!c.settingsPanel) store().SetInt("ShowRateDialog", 3);
        LoadScene("MainMenu");
        Frame();
        if (c.settingsPanel) Comp<rt::Button>("Canvas/MainMenuButtons/setting")->Click();
        Frame();
        ASSERT_TRUE(Obj(c.open)->activeSelf());
        // Loaded after the panel or prompt is open, so the one advert counted below comes from the
        // back key.
        ads.SetInterstitialLoaded(true);
        input.QueueKeyDown(rt::Key::Escape);
        Frame();
        EXPECT_FALSE(Obj(c.open)->activeSelf());
        EXPECT_TRUE(Obj("Canvas/ExitDialog")->activeSelf());
        EXPECT_FALSE(Obj("Canvas/MainMenuButtons")->activeSelf());
        EXPECT_EQ(ads.interstitialsShown(), 1);
        EXPECT_EQ(store().GetInt("AlreadyRated"), 0);
    }
}

}  // namespace
