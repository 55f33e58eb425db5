/*
 * Turns the runner's state into sound by comparing it, once a frame, with what was seen the frame
 * before. Start takes the first snapshot, and Update plays a sound for each difference and then
 * renews the snapshot.
 */
#include "play/RunnerSounds.h"

#include "level/GameplayScript.h"
#include "level/PlayerFallenScript.h"
#include "play/Runner_Player.h"

RT_REGISTER(RunnerSounds) {
    c.Field("footsteps", &RunnerSounds::footsteps);
    c.Field("effects", &RunnerSounds::effects);
    c.Field("whoosh", &RunnerSounds::whoosh);
    c.Field("thud", &RunnerSounds::thud);
}

namespace {
rt::AudioSource* ChildSource(rt::SceneObject* parent, const char* name) {
    rt::SceneObject* child = parent->FindChild(name);
    return child ? child->GetComponent<rt::AudioSource>() : nullptr;
}
}  // namespace

void RunnerSounds::Start() {
    if (!footsteps) footsteps = ChildSource(object(), "Footsteps");
    if (!effects) effects = ChildSource(object(), "Effects");
    runner_ = object()->GetComponent<Runner_Player>();
    if (runner_) {
        laneChanges_ = runner_->laneChanges;
        wasJumping_ = runner_->isjump;
    }
}

// The time scale is part of the test so that a pause silences the loop.
bool RunnerSounds::Running() const {
    return runner_ && GameplayScript::isGameStarted && !GameplayScript::isGameComplete &&
           !PlayerFallenScript::isGameFail && !runner_->isjump && engine().timeScale() > 0;
}

void RunnerSounds::Update() {
    if (!runner_) return;
    bool running = Running();
    // Comparing with the source's own state starts the loop once, not anew in every frame.
    if (footsteps && running != footsteps->isPlaying()) {
        if (running)
            footsteps->Play();
        else
            footsteps->Stop();
    }
    if (effects && runner_->laneChanges != laneChanges_) effects->PlayOneShot(whoosh);
    // A landing is the flag falling from true to false, so this must run before the snapshot below
    // is renewed.
    if (effects && wasJumping_ && !runner_->isjump) effects->PlayOneShot(thud);
    laneChanges_ = runner_->laneChanges;
    wasJumping_ = runner_->isjump;
}
