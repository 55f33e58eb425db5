#pragma once
// The level-selection screen: a lock mark over every level not yet unlocked, and a level
// button that shows the loading panel, an interstitial after half a second and loads the
// level after two seconds.
#include <array>

#include "frontend/ScreenHelpers.h"
#include "level/Keys.h"
#include "engine/services/Adverts.h"
#include "engine/core/Registry.h"

class LevelSelectionScript : public rt::Script {
    RT_COMPONENT(LevelSelectionScript)
public:
    static constexpr float kAdDelaySeconds = 0.5f;    // press to interstitial
    static constexpr float kLoadDelaySeconds = 1.5f;  // interstitial to the level's load

    void Start() override;

    void LevelButtonClicked(int level);
    void LoadAd();
    void LoadLevel();
    void SelectButtonClicked();
    void BackButtonClicked();
    void BackButtonSetting();

private:
    std::array<rt::SceneObject*, scenes::kLevelCount> locks{};  // the lock marks of levels 1 to 10
    rt::Image* loading_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
    rt::AudioSource* click_ = nullptr;  // "buttonclick"
};
