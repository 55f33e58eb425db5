/*
 * Gathers key presses into a record of swipe flags that the caller collects with Take. Reading a
 * key only ever sets a flag, so a request already in the record survives until it is taken.
 */
#include "play/RunnerControls.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"

RT_REGISTER(RunnerControls) {
    c.Op("Left", &RunnerControls::Left);
    c.Op("Right", &RunnerControls::Right);
    c.Op("Up", &RunnerControls::Up);
    c.Op("Down", &RunnerControls::Down);
}

void RunnerControls::Awake() { input_ = engine().Get<rt::Input>(); }

void RunnerControls::ReadKeys() {
    if (!input_) return;
    auto down = [this](rt::Key a, rt::Key b) { return input_->GetKeyDown(a) || input_->GetKeyDown(b); };
    if (down(rt::Key::Left, rt::Key::A)) record.SwipeLeft = true;
    if (down(rt::Key::Right, rt::Key::D)) record.SwipeRight = true;
    if (down(rt::Key::Up, rt::Key::W)) record.SwipeUp = true;
    if (down(rt::Key::Down, rt::Key::S)) record.SwipeDown = true;
}

ControlRecord RunnerControls::Take() {
    ReadKeys();
    // Copied before Clear, which would otherwise wipe the flags about to be returned.
    ControlRecord taken = record;
    Clear();
    return taken;
}

RunnerControls* RunnerControls::Find(rt::Script& who) {
    auto* controls = who.engine().FindObjectOfType<RunnerControls>();
    // The warning carries the caller's type name, and the result is still null, so callers must
    // check it.
    if (!controls) who.log().Warning(who.TypeName() + ": the scene has no RunnerControls; no input reaches the runner");
    return controls;
}
