/*
 * Update makes two separate moves per frame: it shifts the tagged player sideways in the direction
 * SideDirection works out from the stored mode, and it runs the cart forward until OnTriggerEnter
 * marks a crash. The button ops only set flags for Update to read, while the lane switches move
 * the cart at once. Start has to come first, since it finds the player and the input and records
 * the cart's lane.
 */
#include "play/TranslateCart.h"

#include "level/Keys.h"

RT_REGISTER(TranslateCart) {
    c.Field("speed", &TranslateCart::speed);
    c.Op("CallSwitchLaneToRight", &TranslateCart::CallSwitchLaneToRight);
    c.Op("rightup", &TranslateCart::rightup);
    c.Op("leftdown", &TranslateCart::leftdown);
    c.Op("leftup", &TranslateCart::leftup);
    c.Op("CallSwitchLaneToLeft", &TranslateCart::CallSwitchLaneToLeft);
    c.Op("CallSwitchLaneToCentre", &TranslateCart::CallSwitchLaneToCentre);
}

void TranslateCart::Start() {
    input_ = engine().Get<rt::Input>();
    controls_ = store().Resolve(keys::kControls);
    player = engine().FindWithTag("Player");
    isRight = false;
    isLeft = false;
    isCrashed = false;
    // The lane switches compare this with the lane table, so it starts at the cart's own z.
    GetZPos = object()->position().z;
}

void TranslateCart::Update() {
    float dt = time().deltaTime;
    int side = SideDirection(store().GetInt(controls_, 0));
    // A crash does not stop this shift; at 5 units per second a 0.02 s frame moves the player 0.1
    // units.
    if (side != 0 && player) player->Translate(rt::Vec3::Right() * (float(side) * kSideSpeed * dt));
    if (!isCrashed) object()->Translate(rt::Vec3::Forward() * (float(speed) * dt));
}

int TranslateCart::SideDirection(int mode) const {
    if (mode == kModeButtons) {
        if (isRight) return 1;  // the right button wins when both are held
        return isLeft ? -1 : 0;
    }
    if (mode == kModeTilt && input_) {
        float x = input_->acceleration().x;
        if (x > kTiltThreshold) return 1;
        return x < -kTiltThreshold ? -1 : 0;
    }
    return 0;
}

void TranslateCart::OnTriggerEnter(rt::Collider& other) {
    if (isCrashed || !other.object()->CompareTag("stunt")) return;
    isCrashed = true;
    log().Info("santa");
}

void TranslateCart::CallSwitchLaneToRight() { isRight = true; }
void TranslateCart::rightup() { isRight = false; }
void TranslateCart::leftdown() { isLeft = true; }
void TranslateCart::leftup() { isLeft = false; }

void TranslateCart::CallSwitchLaneToLeft() {
    // The match is exact, so a cart whose z equals none of the lane constants stays put; from the
    // right lane, two calls reach the left one.
    if (GetZPos == kCentreLaneZ)
        MoveToLane(kLeftLaneZ);
    else if (GetZPos == kRightLaneZ)
        MoveToLane(kCentreLaneZ);
}

void TranslateCart::CallSwitchLaneToCentre() {
    if (GetZPos == kLeftLaneZ || GetZPos == kRightLaneZ) MoveToLane(kCentreLaneZ);
}

void TranslateCart::MoveToLane(float z) {
    rt::Vec3 p = object()->position();
    object()->SetPosition({p.x, p.y, z});
    GetZPos = z;
}
