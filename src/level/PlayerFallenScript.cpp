#include "level/PlayerFallenScript.h"

#include "level/GameplayScript.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"
#include "engine/anim/Animation.h"
#include "engine/anim/FollowCamera.h"

namespace {
constexpr const char* kRunnerTag = "Player";
}

RT_REGISTER(PlayerFallenScript) {
    c.Field("Ragdoll", &PlayerFallenScript::Ragdoll);
    c.Field("PlayerHit", &PlayerFallenScript::PlayerHit);
    c.Field("GirlHitSound", &PlayerFallenScript::GirlHitSound);
    c.Field("MetalHit", &PlayerFallenScript::MetalHit);
    c.Op("GameFail", &PlayerFallenScript::GameFail);
}

void PlayerFallenScript::Start() {
    isGameFail = false;
    currentPlayer = level::SelectedCharacter(store(), Ragdoll.size());
    controller_ = engine().FindObjectOfType<GameplayScript>();
    follow_ = engine().FindObjectOfType<rt::FollowCamera>();
}

// A fall: the runner drops as a physics body.
void PlayerFallenScript::OnTriggerEnter(rt::Collider& other) {
    rt::SceneObject* runner = other.object();
    if (!runner || !runner->CompareTag(kRunnerTag) || isGameFail) return;
    log().Info("here i am");
    isGameFail = true;
    engine().Vibrate(keys::kCrashBuzzSeconds);
    if (auto* body = runner->GetComponent<rt::Rigidbody>()) body->SetUseGravity(true);
    if (auto* animator = runner->GetComponent<rt::Animator>()) animator->SetEnabled(false);
    // The view stays on the pit: followed down, the runner would take the camera under the
    // world and leave nothing but sky colour behind the fail dialog.
    if (follow_) follow_->SetEnabled(false);
    GameFail();
}

// A hit on the obstacle: hit sounds, and the runner gives way to its ragdoll.
void PlayerFallenScript::OnCollisionEnter(const rt::Collision& c) {
    rt::SceneObject* runner = c.other;
    if (!runner || !runner->CompareTag(kRunnerTag) || isGameFail) return;
    level::Play(MetalHit);
    level::Play(currentPlayer == kGirlCharacter ? GirlHitSound : PlayerHit);
    isGameFail = true;
    engine().Vibrate(keys::kCrashBuzzSeconds);
    runner->SetActive(false);
    if (rt::SceneObject* ragdoll = level::CharacterEntry(Ragdoll, currentPlayer)) {
        ragdoll->SetPosition(runner->position());
        ragdoll->SetActive(true);
    }
    level::Show(level::FirstChild(runner), false);
    GameFail();
}

void PlayerFallenScript::GameFail() {
    if (controller_) controller_->ShowGameOver();
}
