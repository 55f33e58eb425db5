/*
 * Shows the stored score and leaves the dialog by one of two buttons. Only the next-level button
 * advances the stored level; going home leaves it as it was.
 */
#include "level/GameCompleteScript.h"

#include "level/Cash.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(GameCompleteScript) {
    c.Field("Reward", &GameCompleteScript::Reward);
    c.Op("NextButtonClicked", &GameCompleteScript::NextButtonClicked);
    c.Op("HomeButtonClicked", &GameCompleteScript::HomeButtonClicked);
}

void GameCompleteScript::Start() {
    click_ = level::FindClickSound(engine());
    adverts_ = engine().Get<rt::Adverts>();
    level::ShowStoredScore(Reward, store());
}

// The next level, or the main menu after the last one.
void GameCompleteScript::NextButtonClicked() {
    level::Play(click_);
    // Time runs at normal speed again before the next scene loads, whatever scale the dialog was
    // shown under.
    engine().SetTimeScale(1);
    // Saturating keeps a stored INT32_MAX from wrapping to a negative level.
    int32_t next = SaturatingAdd(store().GetInt(keys::kCurrentLevel, keys::kDefaultCurrentLevel), 1);
    store().SetInt(keys::kCurrentLevel, next);
    // After the last level the stored number is one past kLevelCount, and the main menu loads
    // instead of a level.
    engine().LoadScene(next > scenes::kLevelCount ? std::string(scenes::kMainMenu) : scenes::Level(next));
}

void GameCompleteScript::HomeButtonClicked() {
    level::Play(click_);
    engine().SetTimeScale(1);
    if (adverts_ && adverts_->IsReady()) adverts_->ShowVideo();
    engine().LoadScene(scenes::kMainMenu);
}
