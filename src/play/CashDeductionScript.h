#pragma once
// An obstacle that costs the player 100 cash when the player's body runs into it, shows the
// cash pop-up for 1.5 s and updates the cash label. One contact costs once: the player has to
// leave the obstacle before the next contact counts. Cash never drops below 0.
#include <cstdint>

#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class CashDeductionScript : public rt::Script {
    RT_COMPONENT(CashDeductionScript)
public:
    static constexpr int32_t kPenalty = 100;
    static constexpr float kPopUpSeconds = 1.5f;

    rt::SceneObject* popUp = nullptr;  // the scene object "CashPopUp", found at creation
    int32_t newCash = 0;               // the cash this obstacle last wrote or read
    bool ishitted = false;             // a contact with the player is under way
    rt::Text* cashText = nullptr;
    int32_t counter = 0;  // trigger volumes entered by the obstacle

    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const rt::Collision& c) override;
    void OnCollisionExit(const rt::Collision& c) override;
    void OnTriggerEnter(rt::Collider& other) override;

    void HidePopUp();

    // The cash left after a hit: 100 less, never below 0.
    static int32_t CashAfterHit(int32_t cash);

private:
    static bool IsPlayer(const rt::Collision& c) { return c.other && c.other->CompareTag("Player"); }
};
