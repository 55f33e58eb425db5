#pragma once
// The runner of the lane levels: while the level runs it moves forward at a constant speed on
// a course of three lanes 3 units apart, shifts a lane on a left or right request and jumps on
// an up request. It takes the requests from the scene's control record (RunnerControls), which
// the keyboard, the swipe detector and the on-screen buttons write; during the 1 s jump phase
// it takes none, and requests raised meanwhile wait for the jump to end. While the game is
// frozen every request is dropped.
//
// The runner keeps the one record of its lane and is the one reader of the controls. A runner
// that also carries a SwipePlayerScript (the gliding runner) hands that script its moves: a
// lane change the lane rule allows becomes a glide that ends on the lane, a jump or a slide its
// own; one glide at a time.
#include "engine/anim/Animation.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class RunnerControls;
class SwipePlayerScript;

class Runner_Player : public rt::Script {
    RT_COMPONENT(Runner_Player)
public:
    enum class SIDE { Left = 0, Right = 1 };

    // Lane x positions, world units.
    static constexpr float kLeftLaneX = -40.167f;
    static constexpr float kCentreLaneX = -37.167f;
    static constexpr float kRightLaneX = -34.167f;
    static constexpr float kLaneWidth = 3.0f;
    static constexpr float kRunSpeed = 10.0f;             // units per second, own forward axis
    static constexpr float kJumpForce = 420.0f;           // upward, continuous-force mode, once
    static constexpr float kJumpSeconds = 1.0f;           // game time until JumpEnd
    static inline const rt::Vec3 kGravity{0, -20.0f, 0};  // the scene's gravity

    rt::Vec3 newPos;
    SIDE side = SIDE::Left;
    float rightval = 0;  // last lane change: -3 left, 0 none yet, 3 right
    bool isjump = false;
    bool SwipeControl = true;  // requests are taken (false while jumping)
    int laneChanges = 0;       // lane changes taken so far (the runner's sounds follow it)
    rt::Rigidbody* m_Rigidbody = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    void JumpEnd();

    // Two positions count as one when they are within 0.1 units: a contact may nudge the runner
    // a hair off its lane, and the lane rule must still know where it is.
    static constexpr float kSamePositionSqr = 0.1f * 0.1f;
    static bool SamePosition(rt::Vec3 a, rt::Vec3 b) { return (a - b).SqrLength() < kSamePositionSqr; }

private:
    void StepLane(float step, SIDE farSide, float farLaneX);
    void StartJump();
    void SetJumpParameter(const char* name, bool on);
    // Rotation frozen about all three axes, position free.
    void FreezeRotationOnly();

    RunnerControls* controls_ = nullptr;
    rt::Animator* animator_ = nullptr;
    SwipePlayerScript* glider_ = nullptr;
};
