/*
 * Turns touches into requests on the scene's control record. Update follows each touch through its
 * phases, keeping the start and the latest point of the stroke, and a lift passes both to
 * JudgeStroke, which raises at most one request. The request then stays in the record until the
 * runner takes or clears it.
 */
#include "play/SwipeDetector.h"

#include "level/LevelHelpers.h"
#include "play/RunnerControls.h"
#include "play/SwipeStroke.h"

RT_REGISTER(SwipeDetector) {
    c.Field("detectSwipeOnlyAfterRelease", &SwipeDetector::detectSwipeOnlyAfterRelease);
    c.Field("SWIPE_THRESHOLD", &SwipeDetector::SWIPE_THRESHOLD);
}

void SwipeDetector::Start() {
    input_ = engine().Get<rt::Input>();
    controls_ = RunnerControls::Find(*this);
}

void SwipeDetector::Update() {
    if (!input_) return;
    // A frozen game takes no swipe, and a stroke under way when it froze is dropped.
    if (level::GameFrozen(engine())) {
        // A finger that goes down during the freeze is not seen either, so its lift after the
        // resume finds no open stroke and is ignored.
        strokeOpen_ = false;
        return;
    }
    for (const rt::Touch& t : input_->touches()) {
        switch (t.phase) {
            case rt::TouchPhase::Began:
                fingerUp = t.position;
                fingerDown = t.position;
                strokeOpen_ = true;
                break;
            case rt::TouchPhase::Moved:
                if (!detectSwipeOnlyAfterRelease) fingerDown = t.position;
                break;
            case rt::TouchPhase::Ended:
                if (!strokeOpen_) break;
                // The lift point always counts, so detectSwipeOnlyAfterRelease changes only what
                // fingerDown holds while the finger moves.
                fingerDown = t.position;
                JudgeStroke();
                break;
            default: break;
        }
    }
}

void SwipeDetector::JudgeStroke() {
    play::StrokeDir dir = play::MainAxisStroke(fingerUp, fingerDown, SWIPE_THRESHOLD);
    switch (dir) {
        case play::StrokeDir::Up:
            if (controls_) controls_->record.SwipeUp = true;
            log().Info("Swipe UP");
            break;
        case play::StrokeDir::Down:
            if (controls_) controls_->record.SwipeDown = true;
            log().Info("Swipe Down");
            break;
        case play::StrokeDir::Right:
            if (controls_) controls_->record.SwipeRight = true;
            log().Info("Swipe Right");
            break;
        case play::StrokeDir::Left:
            if (controls_) controls_->record.SwipeLeft = true;
            log().Info("Swipe Left");
            break;
        case play::StrokeDir::None: return;
    }
    // Reached only when a request was recognised; a stroke that was too short returns above and
    // keeps its start point.
    fingerUp = fingerDown;
}
