/*
 * Carries the chosen level from press to scene through the store rather than through a member.
 * Start makes the highest open level current and sets the lock marks; a level button overwrites
 * that number, and two delayed calls then run in turn, LoadAd and LoadLevel, the last reading the
 * number back. Anything that writes the key in between changes which level loads.
 */
#include "frontend/LevelSelectionScript.h"

#include <algorithm>
#include <string>

#include "level/Cash.h"
#include "level/Keys.h"

namespace {
constexpr const char* kLocksObject = "Locks";      // parent of the ten lock marks, in level order
constexpr const char* kLoadingObject = "Loading";  // carries the loading panel's image
constexpr int kCurrentLevelDefault = 0;
}  // namespace

RT_REGISTER(LevelSelectionScript) {
    c.Op("LevelButtonClicked", &LevelSelectionScript::LevelButtonClicked);
    c.Op("LoadAd", &LevelSelectionScript::LoadAd);
    c.Op("LoadLevel", &LevelSelectionScript::LoadLevel);
    c.Op("SelectButtonClicked", &LevelSelectionScript::SelectButtonClicked);
    c.Op("BackButtonClicked", &LevelSelectionScript::BackButtonClicked);
    c.Op("BackButtonSetting", &LevelSelectionScript::BackButtonSetting);
}

void LevelSelectionScript::Start() {
    adverts_ = engine().Get<rt::Adverts>();
    click_ = level::FindClickSound(engine());
    loading_ = level::FindComponent<rt::Image>(engine(), kLoadingObject);

    engine().SetTimeScale(1);
    // With 3 stored, marks 0 to 2 are hidden and marks 3 to 9 shown.
    int32_t unlocked = store().GetInt(keys::kTotalLevels, keys::kDefaultTotalLevels);
    store().SetInt(keys::kCurrentLevel, unlocked);

    rt::SceneObject* parent = engine().Find(kLocksObject);
    // The smaller count keeps the loop inside both the parent and the array; entries without a
    // child stay null.
    int count = parent ? std::min(parent->childCount(), int(locks.size())) : 0;
    for (int i = 0; i < count; ++i) locks[size_t(i)] = parent->GetChild(i);
    // Levels 1 to "totalLevels" are open.
    for (int i = 0; i < int(locks.size()); ++i) level::Show(locks[size_t(i)], i >= unlocked);
}

void LevelSelectionScript::LevelButtonClicked(int level) {
    level::Play(click_);
    // The button passes a zero-based index, so 0 stores level 1.
    int32_t current = SaturatingAdd(level, 1);
    store().SetInt(keys::kCurrentLevel, current);
    level::SwitchImage(loading_, true);
    Invoke("LoadAd", kAdDelaySeconds);
    log().Info("Currentr Level is " + std::to_string(current));
}

void LevelSelectionScript::LoadAd() {
    // The load is scheduled below even without an advert service, so the player still reaches the
    // level.
    if (adverts_) adverts_->ShowInterstitial();
    Invoke("LoadLevel", kLoadDelaySeconds);
}

void LevelSelectionScript::LoadLevel() {
    engine().LoadScene(scenes::Level(store().GetInt(keys::kCurrentLevel, kCurrentLevelDefault)));
}

void LevelSelectionScript::SelectButtonClicked() { level::Play(click_); }

void LevelSelectionScript::BackButtonClicked() {
    level::Play(click_);
    engine().LoadScene(scenes::kBusSelection);
}

void LevelSelectionScript::BackButtonSetting() { engine().LoadScene(scenes::kLevelSelection); }
