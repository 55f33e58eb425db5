#include "engine/input/Input.h"

#include <algorithm>

namespace rt {

RT_SUBSYSTEM(Input, 0);

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    queue_.push_back({Event::TouchEv, fingerId, phase, position});
}
void Input::QueuePointerDown(Vec2 p) { queue_.push_back({Event::PDown, 0, TouchPhase::Began, p}); }
void Input::QueuePointerMove(Vec2 p) { queue_.push_back({Event::PMove, 0, TouchPhase::Moved, p}); }
void Input::QueuePointerUp(Vec2 p) { queue_.push_back({Event::PUp, 0, TouchPhase::Ended, p}); }
void Input::QueueKeyDown(Key k) { queue_.push_back({Event::KDown, 0, TouchPhase::Began, {}, k}); }
void Input::QueueKeyUp(Key k) { queue_.push_back({Event::KUp, 0, TouchPhase::Began, {}, k}); }

// A new scene starts with no finger down: the scripts of the old one saw those touches begin,
// and an end without a beginning must not reach the new one.
void Input::SceneLoaded() {
    touches_.clear();
    if (!mouseHolds_ || pointerFinger_ == 0) pointerFinger_ = -1;
}

namespace {
bool Ends(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

void Input::PointerPress(Vec2 pos) {
    pointerHeld_ = pointerDown_ = true;
    pointerPos_ = pointerDownPos_ = pos;
}

void Input::PointerRelease(Vec2 pos) {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    pointerUp_ = true;
    pointerPos_ = pos;
}

void Input::ApplyTouch(int finger, TouchPhase phase, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [finger](const Touch& t) { return t.fingerId == finger; });
    if (it == touches_.end()) {
        // A finger first seen moving still begins: its readers see it start. One first seen
        // ending began where nobody saw it (before a scene load): it is over.
        if (!Ends(phase)) touches_.push_back({finger, TouchPhase::Began, pos, {}, 1});
        return;
    }
    it->deltaPosition = it->deltaPosition + (pos - it->position);
    it->position = pos;
    // A touch that began this frame keeps Began until it ends.
    if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
}

void Input::ReadInput() {
    // Touches that ended last frame are gone; the others stand still unless they move.
    std::erase_if(touches_, [](const Touch& t) { return Ends(t.phase); });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // The pointer lets go of its finger once that finger's touch is gone.
    if (!pointerHeld_ &&
        std::none_of(touches_.begin(), touches_.end(), [this](const Touch& t) { return t.fingerId == pointerFinger_; }))
        pointerFinger_ = -1;
    pointerDown_ = pointerUp_ = false;
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);

    canceled_ = false;
    if (engine().covered()) {
        // The overlay takes every press: the game sees none, and what it held is let go of
        // without a release (a held button does not click).
        queue_.clear();
        for (auto& t : touches_) t.phase = TouchPhase::Canceled;
        canceled_ = pointerHeld_ || !touches_.empty();
        pointerHeld_ = mouseHolds_ = false;
        std::fill(std::begin(keysHeld_), std::end(keysHeld_), false);
        MarkPointerTouch();
        return;
    }
    working_.swap(queue_);
    queue_.clear();
    // Fingers whose events wait for the next frame: one whose touch began this frame and ends,
    // or ended this frame and begins again, keeps this frame's phase; the rest follows in order.
    uint64_t deferred = 0;
    auto bit = [](int finger) { return finger >= 0 && finger < kDeferSlots ? uint64_t(1) << finger : 0; };
    auto phaseOf = [this](int finger) -> const TouchPhase* {
        for (const Touch& t : touches_)
            if (t.fingerId == finger) return &t.phase;
        return nullptr;
    };
    // Applies a touch event now, or leaves it (and every later event of its finger) for the
    // next frame. Returns whether it was applied.
    auto touch = [&](const Event& e) {
        const TouchPhase* now = phaseOf(e.finger);
        bool wait = (deferred & bit(e.finger)) != 0;
        if (now && !wait && bit(e.finger) != 0)
            wait = (*now == TouchPhase::Began && Ends(e.phase)) || (Ends(*now) && e.phase == TouchPhase::Began);
        if (wait) {
            deferred |= bit(e.finger);
            Event later = e;
            later.kind = Event::TouchEv;
            queue_.push_back(later);
            return false;
        }
        ApplyTouch(e.finger, e.phase, e.pos);
        return true;
    };
    // The pointer's own events: a press takes the pointer (from a finger that drove it, too)
    // and plays finger 0 unless a touch of finger 0 is already down.
    auto Pointer = [&](const Event& e) {
        if (e.kind == Event::PDown) {
            if (mouseHolds_) return;
            mouseHolds_ = pointerFromMouse_ = true;
            pointerHeld_ = false;
            bool fingerFree = phaseOf(0) == nullptr;
            pointerFinger_ = fingerFree ? 0 : -1;
            PointerPress(e.pos);
            if (fingerFree) touch({Event::TouchEv, 0, TouchPhase::Began, e.pos});
        } else if (!mouseHolds_) {
            if (e.kind == Event::PMove && !pointerHeld_) pointerPos_ = e.pos;  // hovering
        } else if (e.kind == Event::PMove) {
            pointerPos_ = e.pos;
            if (pointerFinger_ == 0) touch({Event::TouchEv, 0, TouchPhase::Moved, e.pos});
        } else {
            mouseHolds_ = false;
            PointerRelease(e.pos);
            if (pointerFinger_ == 0) touch({Event::TouchEv, 0, TouchPhase::Ended, e.pos});
        }
    };
    for (const Event& e : working_) {
        switch (e.kind) {
            case Event::TouchEv:
                if (!touch(e)) break;
                // The first finger down while the pointer is free drives the pointer (finger 0 is
                // the pointer's own: its touches never do).
                if (e.phase == TouchPhase::Began && pointerFinger_ < 0 && !pointerHeld_ && e.finger > 0) {
                    pointerFinger_ = e.finger;
                    pointerFromMouse_ = false;
                    PointerPress(e.pos);
                } else if (e.finger == pointerFinger_ && !mouseHolds_) {
                    if (Ends(e.phase))
                        PointerRelease(e.pos);
                    else if (pointerHeld_)
                        pointerPos_ = e.pos;
                }
                break;
            case Event::PDown:
            case Event::PMove:
            case Event::PUp: Pointer(e); break;
            case Event::KDown:
                keysDown_[size_t(e.key)] = !keysHeld_[size_t(e.key)];
                keysHeld_[size_t(e.key)] = true;
                break;
            case Event::KUp: keysHeld_[size_t(e.key)] = false; break;
        }
    }
    working_.clear();
    MarkPointerTouch();
}

void Input::MarkPointerTouch() {
    for (Touch& t : touches_) {
        t.mirrorsPointer = t.fingerId == pointerFinger_;
        t.fromMouse = t.mirrorsPointer && pointerFromMouse_;
    }
}

namespace {
struct AxisKeys {
    std::vector<Key> up, down;
};
std::vector<AxisKeys>& DeclaredAxes() {
    static std::vector<AxisKeys> axes;
    return axes;
}
}  // namespace

Input::Axis Input::DeclareAxis(std::initializer_list<Key> up, std::initializer_list<Key> down) {
    DeclaredAxes().push_back({up, down});
    return Axis(int(DeclaredAxes().size()) - 1);
}

float Input::GetAxis(Axis axis) const {
    if (!axis.valid()) return 0.0f;
    auto anyHeld = [this](const std::vector<Key>& keys) {
        for (Key k : keys)
            if (keysHeld_[size_t(k)] || keysDown_[size_t(k)]) return true;
        return false;
    };
    const AxisKeys& a = DeclaredAxes()[size_t(axis.index_)];
    return float(anyHeld(a.up)) - float(anyHeld(a.down));
}

}  // namespace rt
