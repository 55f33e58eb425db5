#pragma once
// The main menu: the rate dialog every third visit, the exit dialog on the back key, the
// store links and the three ways into the garage.
#include <string>
#include <string_view>

#include "frontend/NoteLabel.h"
#include "frontend/ScreenHelpers.h"
#include "engine/services/Adverts.h"
#include "engine/input/Input.h"
#include "engine/core/Registry.h"

class MainMenuScriptNew : public rt::Script {
    RT_COMPONENT(MainMenuScriptNew)
public:
    // Scene-set.
    rt::SceneObject* MainMenuButtons = nullptr;
    rt::SceneObject* RateUsDialog = nullptr;
    rt::SceneObject* ExitDialog = nullptr;
    NoteLabel* linkNote = nullptr;  // says so when a store link cannot open

    void Start() override;
    void Update() override;

    void ShowRateDialog();
    void LikeButtonClicked();
    void LaterButtonClicked();
    void ShowExitDialog();
    void QuitButtonClicked();
    void YesButtonClicked();
    void NoButtonClicked();
    void MoreAppsButtonClicked();
    void FreeMode();
    void CareerMode();
    void GarageButton();
    void PlayButtonClicked();
    void BackButtonSetting();

    // The store page of this game, for rating it.
    static std::string RateLink();
    // The store's list of the publisher's games.
    static std::string MoreGamesLink();
    // Percent-encodes text for a link: every byte outside A-Z a-z 0-9 - _ . ~ becomes %XX,
    // so a publisher name with spaces reaches the store as one search term.
    static std::string EncodeForUrl(std::string_view text);

private:
    void CloseRateDialog();
    void EnterGarage(int mode);
    void OpenStoreLink(const std::string& link);

    rt::Adverts* adverts_ = nullptr;
    rt::Input* input_ = nullptr;
    class SettingButtonHandler* settings_ = nullptr;  // the menu's settings panel
    rt::AudioSource* click_ = nullptr;                // "buttonclick"
};
