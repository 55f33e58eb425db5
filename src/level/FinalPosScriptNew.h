#pragma once
// The finish line: a trigger volume that completes the level when the runner enters it.
#include "engine/services/Adverts.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class GameplayScript;

class FinalPosScriptNew : public rt::Script {
    RT_COMPONENT(FinalPosScriptNew)
public:
    static constexpr float kCompleteAfterAdSeconds = 2.0f;
    // Process-wide: the finish has been reached in this run.
    static inline bool isGameComp = false;

    void Start() override;
    void OnTriggerEnter(rt::Collider& other) override;

    void AdOnComplete();
    void GameComplete();

private:
    GameplayScript* controller_ = nullptr;
    rt::Adverts* adverts_ = nullptr;
};
