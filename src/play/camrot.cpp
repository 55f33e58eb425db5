#include "play/camrot.h"

#include "level/LevelHelpers.h"

RT_REGISTER(camrot) {}

void camrot::Start() {
    input_ = engine().Get<rt::Input>();
    xAngle = 0;
    yAngle = 0;
    ApplyAngles();
}

void camrot::Update() {
    if (!input_ || input_->touchCount() == 0 || level::GameFrozen(engine())) return;
    const rt::Touch& t = input_->GetTouch(0);
    if (t.phase == rt::TouchPhase::Began) {
        firstpoint = {t.position.x, t.position.y, 0};
        xAngTemp = xAngle;
        yAngTemp = yAngle;
    }
    int width = engine().screenWidth();
    int height = engine().screenHeight();
    const int halfWidth = width / 2;  // whole pixels
    if (t.phase != rt::TouchPhase::Moved || !(firstpoint.x > float(halfWidth))) return;
    if (width <= 0 || height <= 0) return;
    secondpoint = {t.position.x, t.position.y, 0};
    // Each drag works from the angles at its start, so only its end points matter.
    xAngle = xAngTemp + (secondpoint.x - firstpoint.x) * kTurnPerWidthDeg / float(width);
    yAngle = yAngTemp + (secondpoint.y - firstpoint.y) * kTiltPerHeightDeg / float(height);
    ApplyAngles();
}

// A turn about the world's vertical axis, then a tilt about the object's own horizontal
// axis, no roll.
void camrot::ApplyAngles() { object()->SetRotation(rt::Quat::Euler({yAngle, xAngle, 0})); }
