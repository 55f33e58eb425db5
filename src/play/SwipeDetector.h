#pragma once
// Four-direction swipes for the lane runner: when a finger lifts after a stroke longer than
// `SWIPE_THRESHOLD` along its main axis, the matching request of the scene's control record
// (RunnerControls) is raised. All touches share one pair of stroke points.
#include "engine/input/Input.h"
#include "engine/core/Registry.h"

class RunnerControls;

class SwipeDetector : public rt::Script {
    RT_COMPONENT(SwipeDetector)
public:
    rt::Vec2 fingerUp;                         // px, where the current stroke started
    rt::Vec2 fingerDown;                       // px, latest position of the stroke
    bool detectSwipeOnlyAfterRelease = false;  // when false, fingerDown follows the finger
    float SWIPE_THRESHOLD = 2000.0f;           // px along the main axis, strictly longer

    void Start() override;
    void Update() override;

private:
    void JudgeStroke();
    bool strokeOpen_ = false;  // a stroke began while the game ran

    rt::Input* input_ = nullptr;
    RunnerControls* controls_ = nullptr;
};
