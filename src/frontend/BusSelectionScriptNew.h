#pragma once
// The garage: browse the four characters, buy the locked ones with cash, earn cash with
// rewarded videos, and select an owned character for play.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "frontend/NoteLabel.h"
#include "frontend/ScreenHelpers.h"
#include "engine/services/Adverts.h"
#include "engine/core/Registry.h"

class BusSelectionScriptNew : public rt::Script {
    RT_COMPONENT(BusSelectionScriptNew)
public:
    static constexpr int kCharacterCount = 4;
    static constexpr int32_t kVideoReward = 500;

    // Scene-set.
    rt::Text* cashText = nullptr;
    rt::SceneObject* BuyButton = nullptr;
    rt::SceneObject* Locked = nullptr;
    std::vector<int> busPrices;  // entry n - 2: the price of character n
    rt::Text* BusPriceText = nullptr;
    rt::SceneObject* BuyDialog = nullptr;
    rt::SceneObject* NotEnoughCashDialog = nullptr;
    rt::SceneObject* leftButton = nullptr;
    rt::SceneObject* rightButton = nullptr;
    rt::SceneObject* VideoButton = nullptr;
    NoteLabel* videoNote = nullptr;   // what a rewarded video paid, shown for a moment
    rt::SceneObject* Bus5 = nullptr;  // the models of characters 1 to 4
    rt::SceneObject* Bus6 = nullptr;
    rt::SceneObject* Bus7 = nullptr;
    rt::SceneObject* Bus8 = nullptr;

    void Start() override;
    void Update() override;

    void HideAllBuses();
    void LeftButtonClicked();
    void RightButtonClicked();
    void BusStatus(int busNumber);
    void BuyButtonClicked();
    void HideLockedButtons();
    void ShowLockedButtons();
    void YesButtonClickedBuyDialog();
    void NoButtonClickedBuyDialog();
    void OkButtonNotEnoughCash();
    void SelectButtonClicked();
    void BackButtonClicked();
    void VideoButtonClicked();
    void HandleShowResult(rt::ShowResult result);
    void Cheat();

    // The result handler handed to the video service for one rewarded video: it passes the
    // first result on to HandleShowResult and ignores any later one, so a video pays once.
    std::function<void(rt::ShowResult)> RewardedResultHandler();

private:
    void ShowCharacter(int n);
    void ShowOwned();
    std::optional<int> Price(int n) const;
    void AddCash(int64_t amount);

    int currentBus = 1;
    rt::SceneObject* lockedByName_ = nullptr;  // "locked", for scenes that leave Locked unset
    rt::Adverts* adverts_ = nullptr;
    uint64_t videosAsked_ = 0;     // rewarded videos handed a result handler so far
    uint64_t videosAnswered_ = 0;  // the last video whose result was taken
};
