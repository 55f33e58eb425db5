#include "play/SwipeManager.h"

#include <cmath>
#include <string>

#include "level/LevelHelpers.h"
#include "play/SwipeStroke.h"

RT_REGISTER(SwipeManager) {
    c.Field("comfortZone", &SwipeManager::comfortZone);
    c.Field("minSwipeDist", &SwipeManager::minSwipeDist);
    c.Field("maxSwipeTime", &SwipeManager::maxSwipeTime);
}

const char* SwipeManager::DirectionName(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::Up: return "Up";
        case SwipeDirection::Down: return "Down";
        default: return "None";
    }
}

void SwipeManager::Start() { input_ = engine().Get<rt::Input>(); }

void SwipeManager::Update() {
    if (!input_) return;
    // A frozen game takes no swipe, and a touch under way when it froze is no candidate.
    if (level::GameFrozen(engine())) {
        couldBeSwipe = false;
        return;
    }
    if (input_->touchCount() == 0) return;
    const rt::Touch& t = input_->GetTouch(0);
    switch (t.phase) {
        case rt::TouchPhase::Began: Began(t); break;
        case rt::TouchPhase::Moved: Moved(t); break;
        case rt::TouchPhase::Ended: Ended(t); break;
        default: break;  // Stationary and Canceled change nothing
    }
}

void SwipeManager::Began(const rt::Touch& t) {
    lastSwipe = SwipeDirection::None;
    lastSwipeTime = 0;
    couldBeSwipe = true;
    startPos = t.position;
    startTime = float(time().time);
}

void SwipeManager::Moved(const rt::Touch& t) {
    // Checked on every moved frame, candidate or not.
    float dx = std::abs(t.position.x - startPos.x);
    if (!(dx > comfortZone)) return;
    log().Info("Not a swipe. Swipe strayed " + std::to_string(int(dx)) + "px which is " +
               std::to_string(int(dx - comfortZone)) + "px outside the comfort zone.");
    couldBeSwipe = false;
}

void SwipeManager::Ended(const rt::Touch& t) {
    // The candidate stays armed after judging; the next Began arms it again anyway.
    if (!couldBeSwipe) return;
    float duration = float(time().time) - startTime;
    if (!(duration < maxSwipeTime)) return;
    play::StrokeDir dir = play::VerticalStroke(startPos, t.position, minSwipeDist);
    if (dir == play::StrokeDir::None) return;
    lastSwipe = dir == play::StrokeDir::Up ? SwipeDirection::Up : SwipeDirection::Down;
    lastSwipeTime = float(time().time);
    log().Info(std::string("Found a swipe!  Direction: ") + DirectionName(lastSwipe));
}
