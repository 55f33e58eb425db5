#pragma once
// The runner character: always faces straight ahead, moves sideways between two extreme x
// positions, is pushed forward and up while jumping and forward while sliding, and gets its
// running pose, capsule and height back when the turn, slide and jump clips end (their end
// events call the Change...AnimToRun operations).
//
// It makes the moves it is handed and reads no input: on the gliding runner, Runner_Player
// takes the player's requests, keeps the lane and hands over a lane change it allows as a
// glide to the lane's x (GlideTo, which stops on the lane), and a jump or a slide (Jump, Slide).
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"

class SwipePlayerScript : public rt::Script {
    RT_COMPONENT(SwipePlayerScript)
public:
    static constexpr float kSideSpeed = 7.0f;              // units per second
    static constexpr float kForwardSpeed = 3.0f;           // units per second while jumping or sliding
    static constexpr float kJumpLiftPerSecond = 50.0f;     // upward force x frame time
    static constexpr float kSlidePushPerSecond = 5000.0f;  // forward force x frame time
    // While sliding the capsule is this much of its height, its bottom kept in place.
    static constexpr float kSlideCapsuleScale = 0.5f;

    // --- set in the scene ---
    float ExtremLeftPos = 0;                // smallest x a leftward move heads for
    float ExtremeRightPos = 0;              // largest x a rightward move heads for
    rt::AudioSource* SwipeSound = nullptr;  // a slide
    rt::AudioSource* Jumpsound = nullptr;
    rt::AudioSource* Turnsound = nullptr;

    // --- captured at scene start ---
    float m_CapsuleHeight = 0;
    rt::Vec3 m_CapsuleCenter;
    float m_CapsuleYPos = 0;
    float m_YPos = 0;  // running height

    // Motion under way.
    bool isleft = false;
    bool isright = false;
    bool isjump = false;
    bool isslide = false;
    bool islongjump = false;  // entered a "LongHurdle" volume; stays set

    void Start() override;
    void Update() override;
    void OnTriggerEnter(rt::Collider& other) override;

    // Starting a move; ignored while a move of the same kind (sideways, or jump and slide)
    // is under way. A sideways glide stops at `x` (within the extremes).
    void GlideTo(float x);
    void Jump();
    void Slide();
    bool gliding() const { return isleft || isright; }

    // Clip end events.
    void ChangeLeftAnimToRun();
    void ChangeRightAnimToRun();
    void ChangeSlideAnimToRun();
    void ChangeJumpAnimToRun();

private:
    void StartTurn(bool& turning, const char* parameter);
    void MotionStep(float dt);
    void SetParameter(const char* name, bool on);
    void BackToRunningHeight();
    float SideStep(float x, float dt, bool left);
    void EndGlide();
    void FinishGlideOnItsLane();

    rt::Animator* animator_ = nullptr;
    rt::CapsuleCollider* capsule_ = nullptr;
    rt::Rigidbody* body_ = nullptr;
    bool glideToLane_ = false;  // the sideways move stops at glideX_
    float glideX_ = 0;
};
