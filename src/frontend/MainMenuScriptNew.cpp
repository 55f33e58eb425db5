/*
 * Runs the main menu as a set of panels, of which the handlers show one and hide the others, and
 * leaves it by loading the garage scene. Start counts visits in the store and may open the rate
 * dialog; Update turns the back key into the exit dialog. The garage buttons differ only in the
 * mode they store before the load, and the store links are built from fixed ids with their text
 * percent-encoded.
 */
#include "frontend/MainMenuScriptNew.h"

#include "frontend/ScreenHelpers.h"
#include "frontend/SettingButtonHandler.h"
#include "frontend/StoreIds.h"
#include "frontend/StoreLinks.h"
#include "level/Cash.h"
#include "level/Keys.h"

namespace {
// Play modes stored under "ModeSelection".
// The rate dialog opens on every third start of the menu.
constexpr int kRateDialogEvery = 3;
}  // namespace

RT_REGISTER(MainMenuScriptNew) {
    c.Field("MainMenuButtons", &MainMenuScriptNew::MainMenuButtons);
    c.Field("RateUsDialog", &MainMenuScriptNew::RateUsDialog);
    c.Field("ExitDialog", &MainMenuScriptNew::ExitDialog);
    c.Field("linkNote", &MainMenuScriptNew::linkNote);
    c.Op("ShowRateDialog", &MainMenuScriptNew::ShowRateDialog);
    c.Op("LikeButtonClicked", &MainMenuScriptNew::LikeButtonClicked);
    c.Op("LaterButtonClicked", &MainMenuScriptNew::LaterButtonClicked);
    c.Op("ShowExitDialog", &MainMenuScriptNew::ShowExitDialog);
    c.Op("QuitButtonClicked", &MainMenuScriptNew::QuitButtonClicked);
    c.Op("YesButtonClicked", &MainMenuScriptNew::YesButtonClicked);
    c.Op("NoButtonClicked", &MainMenuScriptNew::NoButtonClicked);
    c.Op("MoreAppsButtonClicked", &MainMenuScriptNew::MoreAppsButtonClicked);
    c.Op("FreeMode", &MainMenuScriptNew::FreeMode);
    c.Op("CareerMode", &MainMenuScriptNew::CareerMode);
    c.Op("GarageButton", &MainMenuScriptNew::GarageButton);
    c.Op("PlayButtonClicked", &MainMenuScriptNew::PlayButtonClicked);
    c.Op("BackButtonSetting", &MainMenuScriptNew::BackButtonSetting);
}

std::string MainMenuScriptNew::EncodeForUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative, and the shift below would
        // index kHex out of range.
        auto b = static_cast<unsigned char>(ch);
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '_' || b == '.' || b == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            // High half first, then low: a space, 0x20, becomes %20.
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

std::string MainMenuScriptNew::RateLink() { return links::kStorePage + EncodeForUrl(store_ids::kPackageId); }

std::string MainMenuScriptNew::MoreGamesLink() { return links::kPublisherSearch + EncodeForUrl(store_ids::kPublisher); }

void MainMenuScriptNew::Start() {
    adverts_ = engine().Get<rt::Adverts>();
    input_ = engine().Get<rt::Input>();
    // Stays null in a scene without a settings panel, which is why Update tests it.
    settings_ = engine().FindObjectOfType<SettingButtonHandler>();
    click_ = level::FindClickSound(engine());
    if (adverts_) adverts_->Initialize(store_ids::kVideoAdId, false);
    level::Show(RateUsDialog, false);
    level::Show(ExitDialog, false);
    int32_t start = store().GetInt(keys::kShowRateDialog, keys::kDefaultShowRateDialog);
    // Counts 3 and 6 open the dialog, 4 and 5 do not; once the rated flag is set, no count does.
    if (start % kRateDialogEvery == 0 && store().GetInt(keys::kAlreadyRated, 0) == 0) ShowRateDialog();
    // Raised after the test, so this visit is judged by the count it found and the next one by the
    // count after it.
    store().SetInt(keys::kShowRateDialog, SaturatingAdd(start, 1));
}

void MainMenuScriptNew::Update() {
    // The device's back key asks whether to quit, with an advert first, from every state. An
    // open rate prompt or settings panel goes first, so the exit dialog never stacks on it.
    if (!input_ || !input_->GetKeyDown(rt::Key::Escape)) return;
    // Hidden directly, because CloseRateDialog would also play the click and bring back the menu
    // buttons that ShowExitDialog is about to hide.
    level::Show(RateUsDialog, false);
    if (settings_ && frontend::IsShown(settings_->SettingMenu)) settings_->HideSettingDialogue();
    ShowExitDialog();
}

// Swaps the menu buttons for the dialog; CloseRateDialog is the way back, shared by both answers.
void MainMenuScriptNew::ShowRateDialog() {
    level::Show(RateUsDialog, true);
    level::Show(MainMenuButtons, false);
}

void MainMenuScriptNew::CloseRateDialog() {
    level::Play(click_);
    level::Show(RateUsDialog, false);
    level::Show(MainMenuButtons, true);
}

void MainMenuScriptNew::LikeButtonClicked() {
    // Stored before the link is tried, so a store that fails to open still counts as rated and
    // Start does not ask again.
    store().SetInt(keys::kAlreadyRated, 1);
    CloseRateDialog();
    OpenStoreLink(RateLink());
}

void MainMenuScriptNew::OpenStoreLink(const std::string& link) {
    // The note appears only when opening fails; without a label the failure passes silently.
    if (!engine().OpenURL(link) && linkNote) linkNote->Say("The store could not be opened here");
}

void MainMenuScriptNew::LaterButtonClicked() { CloseRateDialog(); }

// Shared by the quit button and the back key. A ready video is preferred and an interstitial is
// the fallback; without an advert service the dialog simply opens. Each call asks for an advert
// again, even if the dialog is already up.
void MainMenuScriptNew::ShowExitDialog() {
    level::Play(click_);
    if (adverts_) {
        if (adverts_->IsReady())
            adverts_->ShowVideo();
        else
            adverts_->ShowInterstitial();
    }
    level::Show(MainMenuButtons, false);
    level::Show(ExitDialog, true);
}

void MainMenuScriptNew::QuitButtonClicked() {
    level::Play(click_);
    ShowExitDialog();
}

void MainMenuScriptNew::YesButtonClicked() {
    level::Play(click_);
    engine().Quit();
}

// Undoes the panel swap made by ShowExitDialog.
void MainMenuScriptNew::NoButtonClicked() {
    level::Play(click_);
    level::Show(MainMenuButtons, true);
    level::Show(ExitDialog, false);
}

void MainMenuScriptNew::MoreAppsButtonClicked() {
    level::Play(click_);
    OpenStoreLink(MoreGamesLink());
}

// The mode is written before the load, so it is already in the store when the garage scene starts.
void MainMenuScriptNew::EnterGarage(int mode) {
    store().SetInt(keys::kModeSelection, mode);
    engine().LoadScene(scenes::kBusSelection);
}

void MainMenuScriptNew::FreeMode() { EnterGarage(keys::kModeFree); }
void MainMenuScriptNew::CareerMode() { EnterGarage(keys::kModeCareer); }
void MainMenuScriptNew::GarageButton() { EnterGarage(keys::kModeGarage); }

// Unlike EnterGarage, this leaves the stored mode alone, so the one chosen last stays in force.
void MainMenuScriptNew::PlayButtonClicked() {
    level::Play(click_);
    engine().LoadScene(scenes::kBusSelection);
}

void MainMenuScriptNew::BackButtonSetting() { engine().LoadScene(scenes::kBusSelection); }
