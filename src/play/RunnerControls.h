#pragma once
// The player's control record in a runner level: what the player has asked the runner to do
// since the runner last took it. One lives in the scene (its object "PlayerControls"); every
// source of input writes it and the runner reads it:
//   - the swipe detector raises a request when a finger lifts after a long enough stroke;
//   - the on-screen lane and move buttons are bound to its operations (Left, Right, Up, Down);
//   - the keyboard (arrows and W A S D) joins in when the runner takes the record, so a key
//     acts in the frame it goes down.
// A request stays raised until the runner takes it; a runner in its jump phase takes none, so
// swipes and taps made meanwhile wait for the jump's end (keys, being this frame's only, do not).
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

// The requests. The four moves are named after the swipes that first raised them, and the keys
// and the jump and slide buttons raise them too; the lane buttons have their own two.
struct ControlRecord {
    bool SwipeUp = false;     // jump
    bool SwipeDown = false;   // slide (only the gliding runner slides)
    bool SwipeLeft = false;   // one lane to the left
    bool SwipeRight = false;  // one lane to the right
    bool isleftBtn = false;   // the on-screen lane buttons: one lane to the left,
    bool isRightBtn = false;  // and one to the right, by the same lane rule as the swipes
    bool operator==(const ControlRecord&) const = default;
};

class RunnerControls : public rt::Script {
    RT_COMPONENT(RunnerControls)
public:
    ControlRecord record;

    void Awake() override;

    // --- the sources ---
    // Bound to the on-screen buttons.
    void Left() { record.isleftBtn = true; }
    void Right() { record.isRightBtn = true; }
    void Up() { record.SwipeUp = true; }
    void Down() { record.SwipeDown = true; }
    // The keyboard: the keys that went down this frame raise their requests.
    void ReadKeys();

    // --- the runner ---
    // This frame's keys join the record, which is handed over and cleared.
    ControlRecord Take();
    // Drops every request (a frozen game takes none).
    void Clear() { record = {}; }

    // The scene's record, found at scene start by every script that writes or reads it;
    // nullptr (with a warning naming `who`) when the scene carries none.
    static RunnerControls* Find(rt::Script& who);

private:
    rt::Input* input_ = nullptr;
};
