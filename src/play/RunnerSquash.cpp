/*
 * Gives the runner's child objects a short change of shape whenever its jump flag flips, always
 * computed from the rest pose stored in Start, so repeated jumps add up no error.
 */
#include "play/RunnerSquash.h"

#include <cmath>

#include "play/Runner_Player.h"

RT_REGISTER(RunnerSquash) {}

void RunnerSquash::Start() {
    runner_ = object()->GetComponent<Runner_Player>();
    parts_.clear();
    for (rt::SceneObject* child : object()->children())
        parts_.push_back({child, child->localPosition(), child->localScale()});
    if (runner_) wasJumping_ = runner_->isjump;
}

// The offset fades with the square of the time left: a landing gives 0.8 at 0 s, 0.95 at 0.1 s and
// exactly 1 from 0.2 s on.
float RunnerSquash::HeightAt(float t, bool landing) {
    if (t < 0 || t >= kSettleSeconds) return 1.0f;
    float left = 1.0f - t / kSettleSeconds;
    return 1.0f + (landing ? -kSquash : kStretch) * left * left;
}

void RunnerSquash::LateUpdate() {
    if (!runner_) return;
    if (runner_->isjump != wasJumping_) {
        // The old flag tells which change this is, so it is read before being overwritten.
        landing_ = wasJumping_;
        since_ = 0;
        wasJumping_ = runner_->isjump;
    } else if (since_ < kSettleSeconds) {
        since_ += time().deltaTime;
    }
    Apply(HeightAt(since_, landing_));
}

void RunnerSquash::Apply(float height) {
    if (height == applied_) return;
    applied_ = height;
    float width = 1.0f / std::sqrt(height);  // the body keeps its volume
    for (const Part& p : parts_) {
        p.object->SetLocalPosition({p.position.x * width, p.position.y * height, p.position.z * width});
        p.object->SetLocalScale({p.scale.x * width, p.scale.y * height, p.scale.z * width});
    }
}
