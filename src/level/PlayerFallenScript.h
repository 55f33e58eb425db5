#pragma once
// Ends the level in failure when the runner falls into this trigger volume (a pit) or hits
// this solid obstacle; a hit swaps the runner for its ragdoll at the same spot.
#include <cstdint>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class GameplayScript;
namespace rt {
class FollowCamera;
}

class PlayerFallenScript : public rt::Script {
    RT_COMPONENT(PlayerFallenScript)
public:
    static constexpr int kGirlCharacter = 2;  // the character with her own hit cry
    // Process-wide: the runner has fallen or been hit in this run.
    static inline bool isGameFail = false;

    std::vector<rt::SceneObject*> Ragdoll;  // one per character, in character order
    int32_t currentPlayer = 1;              // the character being played, 1 to 4
    rt::AudioSource* PlayerHit = nullptr;
    rt::AudioSource* GirlHitSound = nullptr;
    rt::AudioSource* MetalHit = nullptr;

    void Start() override;
    void OnTriggerEnter(rt::Collider& other) override;
    void OnCollisionEnter(const rt::Collision& c) override;

    void GameFail();

private:
    GameplayScript* controller_ = nullptr;
    rt::FollowCamera* follow_ = nullptr;  // the level's follow camera, stopped at a fall
};
