/*
 * Charges the player's stored cash on contact and shows the result. The balance lives in the
 * store, and newCash is only this obstacle's copy of it. A flag set on entry and cleared on exit
 * limits each contact to one charge.
 */
#include "play/CashDeductionScript.h"

#include <algorithm>
#include <string>

#include "level/Cash.h"
#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(CashDeductionScript) {
    c.Field("cashText", &CashDeductionScript::cashText);
    c.Op("HidePopUp", &CashDeductionScript::HidePopUp);
}

// A balance of 250 becomes 150, while 60 would go to -40 and is raised to 0.
int32_t CashDeductionScript::CashAfterHit(int32_t cash) { return std::max(SaturatingAdd(cash, -kPenalty), 0); }

void CashDeductionScript::Awake() { popUp = engine().Find("CashPopUp"); }

void CashDeductionScript::Start() {
    counter = 0;
    ishitted = false;
    level::Show(popUp, false);
    newCash = store().GetInt(keys::kUserCash, 0);
    level::SetLabel(cashText, std::to_string(newCash));
}

void CashDeductionScript::OnCollisionEnter(const rt::Collision& c) {
    // Further enter events are ignored until OnCollisionExit clears the flag.
    if (!IsPlayer(c) || ishitted) return;
    log().Info("cash deducted");
    engine().Vibrate(keys::kCrashBuzzSeconds);
    level::Show(popUp, true);
    // Read afresh: cash earned since the scene started, or taken by another obstacle, counts.
    newCash = CashAfterHit(store().GetInt(keys::kUserCash, 0));
    store().SetInt(keys::kUserCash, newCash);
    level::SetLabel(cashText, std::to_string(newCash));
    log().Info(std::to_string(newCash));
    ishitted = true;
    Invoke("HidePopUp", kPopUpSeconds);
}

void CashDeductionScript::OnCollisionExit(const rt::Collision& c) {
    // Other bodies leaving the obstacle must not re-arm it while the player still touches it.
    if (IsPlayer(c)) ishitted = false;
}

void CashDeductionScript::HidePopUp() { level::Show(popUp, false); }

void CashDeductionScript::OnTriggerEnter(rt::Collider& other) {
    ++counter;
    log().Info(std::to_string(counter));
}
