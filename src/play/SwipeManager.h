#pragma once
// Vertical swipes of the first finger: a touch is a swipe when it ends in less than
// `maxSwipeTime`, travels more than `minSwipeDist` vertically and never strays more than
// `comfortZone` sideways while it moves. The last swipe found stays readable until the next
// touch begins; every decision is written to the debug log.
#include "engine/input/Input.h"
#include "engine/core/Registry.h"

enum class SwipeDirection { None = 0, Up = 1, Down = 2 };

class SwipeManager : public rt::Script {
    RT_COMPONENT(SwipeManager)
public:
    // Settings; a scene may override them.
    float comfortZone = 70.0f;   // px, largest sideways distance from the start while moving
    float minSwipeDist = 14.0f;  // px, vertical travel must be strictly longer
    float maxSwipeTime = 0.5f;   // s, a swipe must take strictly less

    // The current touch.
    float startTime = 0;  // game clock when it began
    rt::Vec2 startPos;    // px
    bool couldBeSwipe = false;

    // The result, for readers in the scene.
    SwipeDirection lastSwipe = SwipeDirection::None;
    float lastSwipeTime = 0;

    void Start() override;
    void Update() override;

    static const char* DirectionName(SwipeDirection d);

private:
    void Began(const rt::Touch& t);
    void Moved(const rt::Touch& t);
    void Ended(const rt::Touch& t);

    rt::Input* input_ = nullptr;
};
