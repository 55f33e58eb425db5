/*
 * Turns named calls into animator flags: each op passes its parameter name to Raise, which sets it
 * on the animator Awake found.
 */
#include "play/changeAnimationOFCharacter.h"

RT_REGISTER(changeAnimationOFCharacter) {
    c.Op("changeAnimationOnPath1", &changeAnimationOFCharacter::changeAnimationOnPath1);
    c.Op("changeAnimationOnPath2", &changeAnimationOFCharacter::changeAnimationOnPath2);
    c.Op("changeAnimationOnPath3", &changeAnimationOFCharacter::changeAnimationOnPath3);
}

void changeAnimationOFCharacter::Awake() { animator_ = object()->GetComponent<rt::Animator>(); }

void changeAnimationOFCharacter::changeAnimationOnPath1() { Raise("crouch"); }
void changeAnimationOFCharacter::changeAnimationOnPath2() { Raise("jump"); }
void changeAnimationOFCharacter::changeAnimationOnPath3() { Raise("run"); }

void changeAnimationOFCharacter::Raise(const char* parameter) {
    // Nothing is cleared here, so a crouch call followed by a jump call leaves both set.
    if (animator_) animator_->SetBool(parameter, true);
}
