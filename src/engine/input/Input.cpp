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

void Input::SceneLoaded() {}

void Input::ReadInput() {
    // Touches that ended last frame are gone; the others stand still unless they move.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    pointerDown_ = pointerUp_ = false;
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);

    working_.swap(queue_);
    queue_.clear();
    auto touch = [this](int finger, TouchPhase phase, Vec2 pos) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [finger](const Touch& t) { return t.fingerId == finger; });
        if (phase == TouchPhase::Began || it == touches_.end()) {
            if (it == touches_.end()) {
                touches_.push_back({finger, TouchPhase::Began, pos, {}, 1});
                return;
            }
        }
        it->deltaPosition = it->deltaPosition + (pos - it->position);
        it->position = pos;
        // A touch that began this frame keeps Began until it ends.
        if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
    };
    for (const Event& e : working_) {
        switch (e.kind) {
            case Event::TouchEv: touch(e.finger, e.phase, e.pos); break;
            case Event::PDown:
                pointerHeld_ = pointerDown_ = true;
                pointerPos_ = pointerDownPos_ = e.pos;
                if (pointerIsFinger_) touch(0, TouchPhase::Began, e.pos);
                break;
            case Event::PMove:
                pointerPos_ = e.pos;
                if (pointerIsFinger_ && pointerHeld_) touch(0, TouchPhase::Moved, e.pos);
                break;
            case Event::PUp:
                pointerHeld_ = false;
                pointerUp_ = true;
                pointerPos_ = e.pos;
                if (pointerIsFinger_) touch(0, TouchPhase::Ended, e.pos);
                break;
            case Event::KDown:
                keysDown_[size_t(e.key)] = !keysHeld_[size_t(e.key)];
                keysHeld_[size_t(e.key)] = true;
                break;
            case Event::KUp: keysHeld_[size_t(e.key)] = false; break;
        }
    }
    working_.clear();
}

float Input::GetAxis(std::string_view name) const {
    auto held = [this](Key k) { return keysHeld_[size_t(k)] || keysDown_[size_t(k)]; };
    if (name == "Horizontal") return float(held(Key::Right) || held(Key::D)) - float(held(Key::Left) || held(Key::A));
    if (name == "Vertical") return float(held(Key::Up) || held(Key::W)) - float(held(Key::Down) || held(Key::S));
    if (name == "Jump") return held(Key::Space) ? 1.0f : 0.0f;
    return 0.0f;
}

}  // namespace rt
