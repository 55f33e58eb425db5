#pragma once
// Input of one frame: touches, the primary pointer, keys, axes and the device acceleration.
// The window front end and replays queue raw events; step 1 of each frame turns the queue into
// this frame's state. Screen positions are pixels with the origin at the bottom left.
//
// The pointer and the fingers are one picture, the same in the window and headless: the
// pointer (a mouse, or a replay's pointer events) is also finger 0 when no touch of finger 0
// is down, and the first other finger down while the pointer is free drives the pointer, as
// on a phone. The touch that mirrors the
// pointer is `pointerFinger()`; the UI and the taps on colliders take the pointer's press and
// skip that touch. A touch that begins and ends in one frame shows Began in that frame and
// Ended in the next, so every reader of touches sees it start.
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/base/Math.h"

namespace rt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // pixels, origin bottom left
    Vec2 deltaPosition;  // since the last frame
    int tapCount = 1;
};

enum class Key {
    Escape, F, Left, Right, Up, Down, W, A, S, D, Return, Space, R, Count
};

class Input : public Subsystem {
public:
    explicit Input(Engine& e) : Subsystem(e) {}

    // --- raw events, queued for the next frame ---
    void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
    void QueuePointerDown(Vec2 position);
    void QueuePointerMove(Vec2 position);
    void QueuePointerUp(Vec2 position);
    void QueueKeyDown(Key k);
    void QueueKeyUp(Key k);
    void SetAcceleration(Vec3 a) { acceleration_ = a; }
    // The finger whose touch the pointer mirrors (0 for the pointer's own), or -1.
    int pointerFinger() const { return pointerFinger_; }
    // The pointer's last press came from its own events (a mouse), not from a finger.
    bool pointerFromMouse() const { return pointerFromMouse_; }

    // --- this frame ---
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_[size_t(i)]; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }    // went down this frame
    bool pointerUp() const { return pointerUp_; }        // released this frame
    Vec2 pointerPosition() const { return pointerPos_; }
    Vec2 pointerDownPosition() const { return pointerDownPos_; }
    bool GetKeyDown(Key k) const { return keysDown_[size_t(k)]; }
    bool GetKey(Key k) const { return keysHeld_[size_t(k)]; }
    // "Horizontal", "Vertical" (arrows and W A S D, -1..1) and "Jump" (space, 0 or 1).
    float GetAxis(std::string_view name) const;
    Vec3 acceleration() const { return acceleration_; }
    // Presses under way were canceled this frame (an overlay took the screen): nothing that
    // was held is released onto what lies under it.
    bool canceled() const { return canceled_; }

    void ReadInput() override;
    void SceneLoaded() override;

private:
    struct Event {
        enum Kind { TouchEv, PDown, PMove, PUp, KDown, KUp } kind;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        Vec2 pos;
        Key key = Key::Escape;
    };
    void ApplyTouch(int finger, TouchPhase phase, Vec2 pos);
    void PointerPress(Vec2 pos);
    void PointerRelease(Vec2 pos);
    std::vector<Event> queue_;
    std::vector<Event> working_;
    std::vector<Touch> touches_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec2 pointerPos_, pointerDownPos_;
    bool keysDown_[size_t(Key::Count)] = {};
    bool keysHeld_[size_t(Key::Count)] = {};
    Vec3 acceleration_{0, 0, -1};
    int pointerFinger_ = -1;
    bool mouseHolds_ = false;
    bool canceled_ = false;
    bool pointerFromMouse_ = false;  // the pointer is held by its own events, not by a finger
    static constexpr int kDeferSlots = 64;  // fingers 0..31 and a little room for wider ids
};

}  // namespace rt
