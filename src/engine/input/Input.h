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
#include <initializer_list>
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
    // Where it came from: the touch the pointer mirrors (the UI and taps take the pointer's
    // press instead of it), and of those, the mouse's own (finger 0 played by the pointer).
    bool mirrorsPointer = false;
    bool fromMouse = false;
};

// The keys of a keyboard (a phone's back key is Escape). What each does is the game's to say:
// it reads keys, and declares the axes it drives with them (Input::DeclareAxis).
enum class Key {
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Count
};

class Input : public Subsystem {
public:
    explicit Input(Engine& e) : Subsystem(e) {}

    // An axis the game declares once, before any engine starts: -1..1, the keys that push it
    // up (+1) less the keys that push it down (-1), each side counted once however many of its
    // keys are held. A default Axis reads 0.
    class Axis {
    public:
        Axis() = default;
        bool valid() const { return index_ >= 0; }

    private:
        friend class Input;
        explicit Axis(int index) : index_(index) {}
        int index_ = -1;
    };
    static Axis DeclareAxis(std::initializer_list<Key> up, std::initializer_list<Key> down = {});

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
    bool pointerDown() const { return pointerDown_; }  // went down this frame
    bool pointerUp() const { return pointerUp_; }      // released this frame
    Vec2 pointerPosition() const { return pointerPos_; }
    Vec2 pointerDownPosition() const { return pointerDownPos_; }
    bool GetKeyDown(Key k) const { return keysDown_[size_t(k)]; }
    bool GetKey(Key k) const { return keysHeld_[size_t(k)]; }
    float GetAxis(Axis axis) const;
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
    void MarkPointerTouch();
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
    bool pointerFromMouse_ = false;         // the pointer is held by its own events, not by a finger
    static constexpr int kDeferSlots = 64;  // fingers 0..31 and a little room for wider ids
};

}  // namespace rt
