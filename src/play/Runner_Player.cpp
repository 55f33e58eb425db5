#include "play/Runner_Player.h"

#include <utility>

#include "level/GameplayScript.h"
#include "level/LevelHelpers.h"
#include "play/SwipePlayerScript.h"

RT_REGISTER(Runner_Player) {
    c.Op("JumpEnd", &Runner_Player::JumpEnd);
    c.Op("LeftButton", &Runner_Player::LeftButton);
    c.Op("RightButton", &Runner_Player::RightButton);
}

void Runner_Player::Awake() {
    SwipeControl = true;
    isleftBtn = false;
    isRightBtn = false;
    // Requests left over from the previous level must not move this level's runner.
    ClearRequests();
    // Where the scene puts the runner, before any physics step has moved its body.
    newPos = object()->position();
}

void Runner_Player::Start() {
    input_ = engine().Get<rt::Input>();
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
        ClearRequests();
        isleftBtn = isRightBtn = false;
        return;
    }
    float dt = time().deltaTime;
    if (GameplayScript::isGameStarted) {
        object()->Translate(rt::Vec3::Forward() * (kRunSpeed * dt));
        newPos = object()->position();
    }
    if (!SwipeControl) return;  // jumping: requests wait for JumpEnd

    auto key = [this](rt::Key k) { return input_ && input_->GetKeyDown(k); };
    if (key(rt::Key::Left) || key(rt::Key::A) || SwipeLeft || isleftBtn) {
        StepLane(-kLaneWidth, SIDE::Left, kLeftLaneX);
        SwipeLeft = false;
        isleftBtn = false;
    }
    if (key(rt::Key::Up) || key(rt::Key::W) || SwipeUp) {
        if (glider_) {
            SwipeUp = false;
            glider_->Jump();
        } else {
            StartJump();
        }
    }
    // The down keys and down swipes slide the gliding runner; the others have no such move.
    if (glider_ && (key(rt::Key::Down) || key(rt::Key::S) || std::exchange(SwipeDown, false))) glider_->Slide();
    if (key(rt::Key::Right) || key(rt::Key::D) || SwipeRight || isRightBtn) {
        StepLane(kLaneWidth, SIDE::Right, kRightLaneX);
        SwipeRight = false;
        isRightBtn = false;
    }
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
    SwipeUp = false;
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

void Runner_Player::LeftButton() { isleftBtn = true; }
void Runner_Player::RightButton() { isRightBtn = true; }

void Runner_Player::SetJumpParameter(const char* name, bool on) {
    if (animator_) animator_->SetBool(name, on);
}

void Runner_Player::FreezeRotationOnly() {
    if (!m_Rigidbody) return;
    rt::RigidbodyConstraints c;
    c.freezeRotationX = c.freezeRotationY = c.freezeRotationZ = true;
    m_Rigidbody->SetConstraints(c);
}
