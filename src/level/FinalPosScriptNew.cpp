/*
 * Ends the run once when the runner enters the trigger: the runner is set to idle, its first child
 * hidden and the controller told to show the completion. AdOnComplete is a second way there, by
 * way of an advert and a delay.
 */
#include "level/FinalPosScriptNew.h"

#include "level/GameplayScript.h"
#include "level/LevelHelpers.h"
#include "engine/anim/Animation.h"

namespace {
constexpr const char* kRunnerTag = "Player";
constexpr const char* kIdleParameter = "idle";
}  // namespace

RT_REGISTER(FinalPosScriptNew) {
    c.Op("AdOnComplete", &FinalPosScriptNew::AdOnComplete);
    c.Op("GameComplete", &FinalPosScriptNew::GameComplete);
}

void FinalPosScriptNew::Start() {
    // The flag is static and outlives the scene, so each new run has to clear it.
    isGameComp = false;
    controller_ = engine().FindObjectOfType<GameplayScript>();
    adverts_ = engine().Get<rt::Adverts>();
}

void FinalPosScriptNew::OnTriggerEnter(rt::Collider& other) {
    rt::SceneObject* runner = other.object();
    // Other objects are ignored, and so is a second entry by the runner, which would complete the
    // level twice.
    if (!runner || !runner->CompareTag(kRunnerTag) || isGameComp) return;
    // The runner stops and stands.
    if (auto* animator = runner->GetComponent<rt::Animator>()) animator->SetBool(kIdleParameter, true);
    level::Show(level::FirstChild(runner), false);
    isGameComp = true;
    GameComplete();
}

void FinalPosScriptNew::AdOnComplete() {
    if (adverts_) adverts_->ShowInterstitial();
    // Runs by its registered name two seconds later, whether or not there is an advert service.
    Invoke("GameComplete", kCompleteAfterAdSeconds);
}

void FinalPosScriptNew::GameComplete() {
    if (controller_) controller_->ShowGameComplete();
}
