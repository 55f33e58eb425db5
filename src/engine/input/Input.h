#pragma once
// Input of one frame: touches, the primary pointer, keys, axes and the device acceleration.
// The window front end and replays queue raw events; step 1 of each frame turns the queue into
// this frame's state. Screen positions are pixels with the origin at the bottom left.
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
    // The mouse of the window build is also finger 0.
    void SetPointerIsFinger(bool on) { pointerIsFinger_ = on; }
    bool pointerIsFinger() const { return pointerIsFinger_; }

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
    std::vector<Event> queue_;
    std::vector<Event> working_;
    std::vector<Touch> touches_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec2 pointerPos_, pointerDownPos_;
    bool keysDown_[size_t(Key::Count)] = {};
    bool keysHeld_[size_t(Key::Count)] = {};
    Vec3 acceleration_{0, 0, -1};
    bool pointerIsFinger_ = false;
};

}  // namespace rt
