/*
 * Carries out the moves of the gliding runner as flags that outlive the call that set them.
 * GlideTo, Jump and Slide raise a flag, set the animator parameter and play a sound; MotionStep
 * then moves the object each frame for as long as the flag stands. A jump or slide ends only when
 * its clip's end operation is called, while a glide ends on reaching its lane or at the clip's
 * end, whichever comes first. Start must run before any move, since the end operations restore the
 * height and capsule it captured.
 */
#include "play/SwipePlayerScript.h"

#include <algorithm>
#include <string>

#include "engine/base/Compat.h"
#include "level/LevelHelpers.h"

RT_REGISTER(SwipePlayerScript) {
    c.Field("ExtremLeftPos", &SwipePlayerScript::ExtremLeftPos);
    c.Field("ExtremeRightPos", &SwipePlayerScript::ExtremeRightPos);
    c.Field("SwipeSound", &SwipePlayerScript::SwipeSound);
    c.Field("Jumpsound", &SwipePlayerScript::Jumpsound);
    c.Field("Turnsound", &SwipePlayerScript::Turnsound);
    c.Op("ChangeLeftAnimToRun", &SwipePlayerScript::ChangeLeftAnimToRun);
    c.Op("ChangeRightAnimToRun", &SwipePlayerScript::ChangeRightAnimToRun);
    c.Op("ChangeSlideAnimToRun", &SwipePlayerScript::ChangeSlideAnimToRun);
    c.Op("ChangeJumpAnimToRun", &SwipePlayerScript::ChangeJumpAnimToRun);
}

void SwipePlayerScript::Start() {
    animator_ = object()->GetComponentInChildren<rt::Animator>();
    capsule_ = object()->GetComponent<rt::CapsuleCollider>();
    body_ = object()->GetComponent<rt::Rigidbody>();
    if (capsule_) {
        m_CapsuleHeight = capsule_->height;
        m_CapsuleCenter = capsule_->center;
        m_CapsuleYPos = capsule_->center.y;
    }
    // Taken once, while the runner stands at its running height; each jump and slide ends by
    // returning to this y.
    m_YPos = object()->position().y;
    log().Info(rt::ShortestText(m_CapsuleYPos));
    log().Info(rt::ShortestText(ExtremLeftPos) + rt::ShortestText(ExtremeRightPos));
}

void SwipePlayerScript::Update() { MotionStep(time().deltaTime); }

void SwipePlayerScript::MotionStep(float dt) {
    rt::SceneObject& me = *object();
    // Facing the world's forward axis, the character's own axes are the world axes.
    me.SetRotation(rt::Quat::Identity());
    float x = me.position().x;
    // Sideways moves come first: in a frame that moves sideways neither jump nor slide acts.
    // The limit is tested before the move, so a move overshoots by at most one step.
    if (isleft && x > ExtremLeftPos) {
        me.Translate({-SideStep(x, dt, true), 0, 0}, rt::Space::World);
        return;
    }
    if (isright && x < ExtremeRightPos) {
        me.Translate({SideStep(x, dt, false), 0, 0}, rt::Space::World);
        return;
    }
    if (isjump) {
        me.Translate({0, 0, kForwardSpeed * dt}, rt::Space::World);
        if (body_) body_->AddForce({0, kJumpLiftPerSecond * dt, 0}, rt::ForceMode::Force);
        log().Info("adforce");
    } else if (isslide) {
        me.Translate({0, 0, kForwardSpeed * dt}, rt::Space::World);
        if (body_) body_->AddForce({0, 0, kSlidePushPerSecond * dt}, rt::ForceMode::Force);
    } else if (islongjump) {
        log().Info("here i am in longJump");
    }
}

// This frame's sideways step; a glide to a lane stops on it (and ends there).
float SwipePlayerScript::SideStep(float x, float dt, bool left) {
    // At 7 units a second a frame of 0.02 s gives a step of 0.14. With 0.1 left to the lane the
    // glide ends and 0.1 is returned, so the runner stops on the lane instead of passing it.
    float step = kSideSpeed * dt;
    if (!glideToLane_) return step;
    float rest = left ? x - glideX_ : glideX_ - x;
    if (rest > step) return step;
    EndGlide();
    // If the runner is already past its lane, the rest is negative and the step becomes zero
    // instead of a move backwards.
    return std::max(rest, 0.0f);
}

void SwipePlayerScript::GlideTo(float x) {
    float from = object()->position().x;
    // Without the equality test, a request for the present x would count as a turn to the right.
    if (gliding() || x == from) return;
    glideToLane_ = true;
    // MotionStep stops moving sideways at the extremes, so a target beyond them could not be
    // reached by stepping. The clamp needs ExtremLeftPos to be no greater than ExtremeRightPos.
    glideX_ = std::clamp(x, ExtremLeftPos, ExtremeRightPos);
    if (x < from)
        StartTurn(isleft, "LeftTurn");
    else
        StartTurn(isright, "RightTurn");
}

// The glide is on its lane: the sideways move is over (the turn clip may still be playing).
void SwipePlayerScript::EndGlide() {
    glideToLane_ = false;
    isleft = isright = false;
}

void SwipePlayerScript::OnTriggerEnter(rt::Collider& other) {
    if (!other.object()->CompareTag("LongHurdle")) return;
    islongjump = true;
    log().Info("in Trigger");
}

// `turning` refers to isleft or isright, so setting it is what makes gliding() true and lets
// MotionStep move the runner. The animator parameter stays on until the clip's end operation
// clears it, even if the glide arrives earlier.
void SwipePlayerScript::StartTurn(bool& turning, const char* parameter) {
    if (isleft || isright) return;
    turning = true;
    SetParameter(parameter, true);
    level::Play(Turnsound);
}

void SwipePlayerScript::Jump() {
    // Jump and slide exclude each other, but a sideways glide does not block them: their flag is
    // set at once and MotionStep acts on it when the sideways move is over.
    if (isjump || isslide) return;
    isjump = true;
    SetParameter("Jump", true);
    if (body_) {
        // Starts from a copy of the present constraints so that only the vertical freeze is lifted
        // and the others stay.
        rt::RigidbodyConstraints c = body_->constraints;
        c.freezePositionY = false;  // the jump's end freezes it again
        body_->SetConstraints(c);
    }
    level::Play(Jumpsound);
}

void SwipePlayerScript::Slide() {
    if (isjump || isslide) return;
    isslide = true;
    SetParameter("Slide", true);
    if (capsule_) {
        float height = m_CapsuleHeight * kSlideCapsuleScale;
        capsule_->SetHeight(height);
        // Lowering the centre by half the lost height keeps the bottom in place: a capsule of
        // height 2 centred at 1 becomes height 1 centred at 0.5, and its bottom stays at 0.
        capsule_->SetCenter({m_CapsuleCenter.x, m_CapsuleCenter.y - (m_CapsuleHeight - height) / 2, m_CapsuleCenter.z});
    }
    level::Play(SwipeSound);
}

void SwipePlayerScript::ChangeLeftAnimToRun() {
    FinishGlideOnItsLane();
    isleft = false;
    SetParameter("LeftTurn", false);
}

void SwipePlayerScript::ChangeRightAnimToRun() {
    FinishGlideOnItsLane();
    isright = false;
    SetParameter("RightTurn", false);
}

// A turn clip that ends before its glide reached the lane puts the runner on it.
void SwipePlayerScript::FinishGlideOnItsLane() {
    // When the glide has already arrived, the clip's end must not move the runner again.
    if (!glideToLane_) return;
    rt::Vec3 p = object()->position();
    object()->SetPosition({glideX_, p.y, p.z});
    EndGlide();
}

void SwipePlayerScript::ChangeSlideAnimToRun() {
    isslide = false;
    SetParameter("Slide", false);
    if (capsule_) {
        // Restores the captured values instead of scaling back up, so the capsule is right even if
        // this operation is called without a slide.
        capsule_->SetHeight(m_CapsuleHeight);
        capsule_->SetCenter(m_CapsuleCenter);
    }
    BackToRunningHeight();
}

void SwipePlayerScript::ChangeJumpAnimToRun() {
    isjump = false;
    SetParameter("Jump", false);
    if (body_) {
        rt::RigidbodyConstraints c;
        c.freezePositionY = true;
        body_->SetConstraints(c);
    }
    BackToRunningHeight();
    if (capsule_) capsule_->SetCenter(m_CapsuleCenter);
}

void SwipePlayerScript::SetParameter(const char* name, bool on) {
    if (animator_) animator_->SetBool(name, on);
}

void SwipePlayerScript::BackToRunningHeight() {
    // Only y is reset; x and z are kept, so a lane change under way and the forward run are not
    // disturbed.
    rt::Vec3 p = object()->position();
    object()->SetPosition({p.x, m_YPos, p.z});
}
