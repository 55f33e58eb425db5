/*
 * Runs a selection screen that steps through the models Bus5 to Bus8 as characters 1 to 4, sells
 * the locked ones for cash and remembers the chosen one. currentBus is the shared state: the
 * arrows change it through ShowCharacter, and price, purchase and selection all read it. Cash and
 * ownership live in the store. A purchase takes two steps, BuyButtonClicked to compare cash with
 * the price and YesButtonClickedBuyDialog to pay. A finished rewarded video adds cash through the
 * same AddCash.
 */
#include "frontend/BusSelectionScriptNew.h"

#include <string>

#include "level/Cash.h"
#include "level/Keys.h"

namespace {
constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr const char* kLockedObject = "locked";
constexpr const char* kPriceSuffix = " Score";
// "Bus" + n + "Status" codes.
constexpr int kOwned = 1;
// Also the default when a status is read, so a character whose key was never written counts as for
// sale.
constexpr int kForSale = 0;
}  // namespace

RT_REGISTER(BusSelectionScriptNew) {
    c.Field("cashText", &BusSelectionScriptNew::cashText);
    c.Field("BuyButton", &BusSelectionScriptNew::BuyButton);
    c.Field("Locked", &BusSelectionScriptNew::Locked);
    c.Field("busPrices", &BusSelectionScriptNew::busPrices);
    c.Field("BusPriceText", &BusSelectionScriptNew::BusPriceText);
    c.Field("BuyDialog", &BusSelectionScriptNew::BuyDialog);
    c.Field("NotEnoughCashDialog", &BusSelectionScriptNew::NotEnoughCashDialog);
    c.Field("leftButton", &BusSelectionScriptNew::leftButton);
    c.Field("rightButton", &BusSelectionScriptNew::rightButton);
    c.Field("VideoButton", &BusSelectionScriptNew::VideoButton);
    c.Field("videoNote", &BusSelectionScriptNew::videoNote);
    c.Field("Bus5", &BusSelectionScriptNew::Bus5);
    c.Field("Bus6", &BusSelectionScriptNew::Bus6);
    c.Field("Bus7", &BusSelectionScriptNew::Bus7);
    c.Field("Bus8", &BusSelectionScriptNew::Bus8);
    c.Op("HideAllBuses", &BusSelectionScriptNew::HideAllBuses);
    c.Op("LeftButtonClicked", &BusSelectionScriptNew::LeftButtonClicked);
    c.Op("RightButtonClicked", &BusSelectionScriptNew::RightButtonClicked);
    c.Op("BusStatus", &BusSelectionScriptNew::BusStatus);
    c.Op("BuyButtonClicked", &BusSelectionScriptNew::BuyButtonClicked);
    c.Op("HideLockedButtons", &BusSelectionScriptNew::HideLockedButtons);
    c.Op("ShowLockedButtons", &BusSelectionScriptNew::ShowLockedButtons);
    c.Op("YesButtonClickedBuyDialog", &BusSelectionScriptNew::YesButtonClickedBuyDialog);
    c.Op("NoButtonClickedBuyDialog", &BusSelectionScriptNew::NoButtonClickedBuyDialog);
    c.Op("OkButtonNotEnoughCash", &BusSelectionScriptNew::OkButtonNotEnoughCash);
    c.Op("SelectButtonClicked", &BusSelectionScriptNew::SelectButtonClicked);
    c.Op("BackButtonClicked", &BusSelectionScriptNew::BackButtonClicked);
    c.Op("VideoButtonClicked", &BusSelectionScriptNew::VideoButtonClicked);
    c.Op("Cheat", &BusSelectionScriptNew::Cheat);
}

void BusSelectionScriptNew::Start() {
    adverts_ = engine().Get<rt::Adverts>();
    // Looked up once as a stand-by for ShowOwned, which uses it when the Locked field is not set.
    lockedByName_ = engine().Find(kLockedObject);
    currentBus = 1;
    engine().SetTimeScale(1);
    HideAllBuses();
    level::Show(Bus5, true);
    frontend::ShowCash(cashText, store().GetInt(keys::kUserCash, 0), true);
}

void BusSelectionScriptNew::Update() {
    // While a dialog is open the arrows are left alone; otherwise this would bring back, a frame
    // later, those that HideLockedButtons hid.
    if (!frontend::IsShown(BuyDialog) && !frontend::IsShown(NotEnoughCashDialog)) {
        level::Show(leftButton, currentBus != 1);
        level::Show(rightButton, currentBus != kCharacterCount);
    }
    level::Show(VideoButton, adverts_ && adverts_->IsReady());
}

void BusSelectionScriptNew::HideAllBuses() {
    for (rt::SceneObject* model : {Bus5, Bus6, Bus7, Bus8}) level::Show(model, false);
}

// n must lie in 1 to kCharacterCount, as it indexes the array with n - 1: 2 shows Bus6. Both arrow
// handlers check the range before they call.
void BusSelectionScriptNew::ShowCharacter(int n) {
    HideAllBuses();
    rt::SceneObject* models[kCharacterCount] = {Bus5, Bus6, Bus7, Bus8};
    level::Show(models[n - 1], true);
    currentBus = n;
    BusStatus(currentBus);
}

void BusSelectionScriptNew::LeftButtonClicked() {
    if (currentBus > 1) ShowCharacter(currentBus - 1);
}

void BusSelectionScriptNew::RightButtonClicked() {
    if (currentBus < kCharacterCount) ShowCharacter(currentBus + 1);
}

std::optional<int> BusSelectionScriptNew::Price(int n) const {
    // The price list starts at character 2, which has index 0. Character 1 gives -1 and so no
    // price, as does a character beyond the end of a short list.
    int i = n - 2;
    if (i < 0 || i >= int(busPrices.size())) return std::nullopt;
    return busPrices[size_t(i)];
}

void BusSelectionScriptNew::ShowOwned() {
    if (Locked)
        Locked->SetActive(false);
    else
        level::Show(lockedByName_, false);
    level::Show(BuyButton, false);
    if (BusPriceText) BusPriceText->text.clear();
}

void BusSelectionScriptNew::BusStatus(int busNumber) {
    // The first character is owned whatever the store says.
    if (busNumber == 1) {
        ShowOwned();
        return;
    }
    int32_t status = store().GetInt(keys::BusStatus(busNumber), kForSale);
    if (status == kOwned) {
        ShowOwned();
    } else if (status == kForSale) {
        level::Show(Locked, true);
        level::Show(BuyButton, true);
        std::optional<int> price = Price(busNumber);
        if (BusPriceText && price) BusPriceText->text = std::to_string(*price) + kPriceSuffix;
    }
}

void BusSelectionScriptNew::BuyButtonClicked() {
    std::optional<int> price = Price(currentBus);
    if (!price) return;  // character 1 is never for sale
    if (store().GetInt(keys::kUserCash, 0) < *price)
        level::Show(NotEnoughCashDialog, true);
    else
        level::Show(BuyDialog, true);
    // With the arrows hidden the player cannot step on while a dialog is open, so the answer
    // applies to the character whose price was compared.
    HideLockedButtons();
}

void BusSelectionScriptNew::HideLockedButtons() {
    for (rt::SceneObject* o : {BuyButton, Locked, leftButton, rightButton}) level::Show(o, false);
}

void BusSelectionScriptNew::ShowLockedButtons() {
    // Shows both arrows even at the ends of the row; once no dialog is open, Update hides the one
    // that leads nowhere.
    for (rt::SceneObject* o : {BuyButton, Locked, leftButton, rightButton}) level::Show(o, true);
}

// A purchase passes a negative amount. The label gets the same sum that was stored, so the two
// cannot drift apart.
void BusSelectionScriptNew::AddCash(int64_t amount) {
    int32_t cash = SaturatingAdd(store().GetInt(keys::kUserCash, 0), amount);
    store().SetInt(keys::kUserCash, cash);
    frontend::ShowCash(cashText, cash, false);
}

void BusSelectionScriptNew::YesButtonClickedBuyDialog() {
    level::Show(BuyDialog, false);
    level::Show(leftButton, true);
    level::Show(rightButton, true);
    // Cash is not compared again here; that was done by BuyButtonClicked before it opened the
    // dialog. The lock and the buy button are not shown again, as the character is now owned.
    std::optional<int> price = Price(currentBus);
    if (!price) return;
    store().SetInt(keys::BusStatus(currentBus), kOwned);
    // Widened before the minus, so that even the lowest int can be negated without overflow.
    AddCash(-int64_t(*price));
    if (BusPriceText) BusPriceText->text.clear();
}

void BusSelectionScriptNew::NoButtonClickedBuyDialog() {
    level::Show(BuyDialog, false);
    ShowLockedButtons();
}

void BusSelectionScriptNew::OkButtonNotEnoughCash() {
    level::Show(NotEnoughCashDialog, false);
    ShowLockedButtons();
}

void BusSelectionScriptNew::SelectButtonClicked() {
    if (currentBus == 1 || store().GetInt(keys::BusStatus(currentBus), kForSale) == kOwned) {
        // The choice is stored before the scene change is asked for, so the next scene can read
        // it. Select on a character not yet owned goes the way of the buy button instead.
        store().SetInt(keys::kSelectedBus, currentBus);
        engine().LoadScene(scenes::kLevelSelection);
    } else {
        BuyButtonClicked();
    }
}

void BusSelectionScriptNew::BackButtonClicked() {
    if (adverts_ && adverts_->IsReady()) adverts_->ShowVideo();
    // The menu is asked for whether or not an advert was ready.
    engine().LoadScene(scenes::kMainMenu);
}

std::function<void(rt::ShowResult)> BusSelectionScriptNew::RewardedResultHandler() {
    // Each request gets the next number, and an answer counts only if its number is above the last
    // one answered. After video 1 pays, a second callback for it is ignored, while video 2 still
    // counts; if 2 is answered first, a late 1 is dropped.
    uint64_t video = ++videosAsked_;
    return [this, video](rt::ShowResult result) {
        if (video <= videosAnswered_) return;  // this video was answered already
        videosAnswered_ = video;
        HandleShowResult(result);
    };
}

void BusSelectionScriptNew::VideoButtonClicked() {
    if (adverts_ && adverts_->IsReady(kRewardedPlacement)) adverts_->ShowRewarded(RewardedResultHandler());
}

void BusSelectionScriptNew::HandleShowResult(rt::ShowResult result) {
    switch (result) {
        case rt::ShowResult::Finished:
            log().Info("The ad was successfully shown.");
            // Only a video watched to the end pays. The amount in the note is written out by hand,
            // so a change to kVideoReward needs a change there too.
            AddCash(kVideoReward);
            if (videoNote) videoNote->Say("+500 cash for the video");
            break;
        case rt::ShowResult::Skipped:
            log().Info("The ad was skipped before reaching the end.");
            if (videoNote) videoNote->Say("Video skipped: no cash");
            break;
        case rt::ShowResult::Failed:
            log().Error("The ad failed to be shown.");
            if (videoNote) videoNote->Say("The video could not be shown");
            break;
    }
}

void BusSelectionScriptNew::Cheat() {
    // Changes only the store; the lock and price on screen follow when BusStatus next runs.
    for (int n = 1; n <= kCharacterCount; ++n) store().SetInt(keys::BusStatus(n), kOwned);
}
