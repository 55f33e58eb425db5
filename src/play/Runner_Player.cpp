#include "play/Runner_Player.h"

#include "level/GameplayScript.h"
#include "level/LevelHelpers.h"
#include "play/RunnerControls.h"
#include "play/SwipePlayerScript.h"

RT_REGISTER(Runner_Player) { c.Op("JumpEnd", &Runner_Player::JumpEnd); }

void Runner_Player::Awake() {
    SwipeControl = true;
    // Where the scene puts the runner, before any physics step has moved its body.
    newPos = object()->position();
}

void Runner_Player::Start() {
    controls_ = RunnerControls::Find(*this);
    animator_ = object()->GetComponentInChildren<rt::Animator>();
    m_Rigidbody = object()->GetComponent<rt::Rigidbody>();
    glider_ = object()->GetComponent<SwipePlayerScript>();
    isjump = false;
    side = SIDE::Left;
    rightval = 0;
    if (auto* physics = engine().Get<rt::Physics>()) physics->SetGravity(kGravity);
}

void Runner_Player::Update() {
    // Frozen: every request made meanwhile is dropped, so nothing acts after the resume.
    if (level::GameFrozen(engine())) {
        if (controls_) controls_->Clear();
        return;
    }
    float dt = time().deltaTime;
    if (GameplayScript::isGameStarted) {
        object()->Translate(rt::Vec3::Forward() * (kRunSpeed * dt));
        newPos = object()->position();
    }
    if (!SwipeControl) return;  // jumping: requests wait for JumpEnd

    ControlRecord asked = controls_ ? controls_->Take() : ControlRecord{};
    if (asked.SwipeLeft || asked.isleftBtn) StepLane(-kLaneWidth, SIDE::Left, kLeftLaneX);
    if (asked.SwipeUp) {
        if (glider_)
            glider_->Jump();
        else
            StartJump();
    }
    // A down request slides the gliding runner; the others have no such move.
    if (asked.SwipeDown && glider_) glider_->Slide();
    if (asked.SwipeRight || asked.isRightBtn) StepLane(kLaneWidth, SIDE::Right, kRightLaneX);
    // A glide moves the runner itself; it ends on the lane `newPos` holds.
    if (!isjump && !(glider_ && glider_->gliding())) object()->SetPosition(newPos);
}

// The lane rule: a step of 3 towards `farSide` is refused when the last step went that way
// and reached that side's lane. From the centre lane with (Left, 0) this keeps the runner on
// the three lanes; a refused request is consumed all the same.
void Runner_Player::StepLane(float step, SIDE farSide, float farLaneX) {
    if (glider_ && glider_->gliding()) return;  // one lane at a time: the glide ends on its lane first
    if (side == farSide && rightval == step) return;
    rt::Vec3 p = object()->position();
    rightval = step;
    ++laneChanges;
    newPos = {p.x + step, p.y, p.z};
    if (SamePosition(newPos, {farLaneX, p.y, p.z})) side = farSide;
    if (glider_) glider_->GlideTo(newPos.x);
}

void Runner_Player::StartJump() {
    isjump = true;
    SetJumpParameter("Jump", true);
    FreezeRotationOnly();
    SwipeControl = false;
    if (m_Rigidbody) {
        m_Rigidbody->AddForce({0, kJumpForce, 0}, rt::ForceMode::Force);
        m_Rigidbody->SetUseGravity(true);
    }
    Invoke("JumpEnd", kJumpSeconds);
}

void Runner_Player::JumpEnd() {
    isjump = false;
    log().Info("jumping false");
    SetJumpParameter("Jump", false);
    SetJumpParameter("isSlide", false);
    FreezeRotationOnly();
    SwipeControl = true;
}

void Runner_Player::SetJumpParameter(const char* name, bool on) {
    if (animator_) animator_->SetBool(name, on);
}

void Runner_Player::FreezeRotationOnly() {
    if (!m_Rigidbody) return;
    rt::RigidbodyConstraints c;
    c.freezeRotationX = c.freezeRotationY = c.freezeRotationZ = true;
    m_Rigidbody->SetConstraints(c);
}
