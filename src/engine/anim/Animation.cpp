/*
 * Clips act as timers here: playing one sets an index and a clock, and the system's Animate step
 * adds the frame's game time until the clip's length is reached, when the end event goes to the
 * object's scripts. An Animator turns a parameter's change from false to true into a Play on the
 * Animation of the same object. Players enter and leave the system's list as they attach and
 * detach.
 */
#include "engine/anim/Animation.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace rt {

RT_SUBSYSTEM(AnimationSystem, 40);

// The returned text is the error, empty on success. Keys other than the name may be absent and
// then leave the clip's present values.
std::string FieldCodec<AnimationClip>::Read(const Json& j, AnimationClip& c, LinkContext&) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        return "expected a clip {\"name\", \"length\", \"endEvent\"}";
    c.name = j["name"].get<std::string>();
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0) return "length: expected seconds";
        c.length = j["length"].get<float>();
    }
    if (j.contains("endEvent")) c.endEvent = j["endEvent"].get<std::string>();
    if (j.contains("loop")) c.loop = j["loop"].get<bool>();
    return {};
}

std::string FieldCodec<AnimatorLink>::Read(const Json& j, AnimatorLink& l, LinkContext&) {
    if (!j.is_object() || !j.contains("parameter") || !j.contains("clip")) return "expected {\"parameter\", \"clip\"}";
    l.parameter = j["parameter"].get<std::string>();
    l.clip = j["clip"].get<std::string>();
    return {};
}

RT_REGISTER(Animation) {
    c.Field("clips", &Animation::clips);
    c.Field("playAutomatically", &Animation::playAutomatically);
}

RT_REGISTER(Animator) {
    AddEnabledField(c);
    c.Field("links", &Animator::links);
}

// The first clip of that name wins, and playing the running clip again restarts it. An unknown
// name leaves the current clip running.
bool Animation::Play(const std::string& clip) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) {
            current_ = int(i);
            time_ = 0;
            ++playCount;
            return true;
        }
    return false;
}

void Animation::Stop() {
    current_ = -1;
    time_ = 0;
}

bool Animation::IsPlaying(const std::string& clip) const {
    return current_ >= 0 && clips[size_t(current_)].name == clip;
}

const std::string& Animation::currentClip() const {
    static const std::string none;
    return current_ >= 0 ? clips[size_t(current_)].name : none;
}

void Animation::Advance(float dt) {
    if (current_ < 0 || !isActiveAndEnabled()) return;
    time_ += dt;
    const AnimationClip& c = clips[size_t(current_)];
    if (time_ < c.length) return;
    if (c.loop) {
        // The overshoot is kept so loops don't drift: a 1 s clip at 1.25 s goes on from 0.25. A
        // zero length is kept away from fmod, which would give NaN.
        time_ = c.length > 0 ? std::fmod(time_, c.length) : 0;
    } else {
        current_ = -1;
        time_ = 0;
    }
    // The player's state is settled before this call, so an operation that starts another clip is
    // not undone afterwards.
    if (!c.endEvent.empty()) object()->SendMessage(c.endEvent);
}

void Animation::OnAttach() {
    if (auto* s = engine().Get<AnimationSystem>()) s->Add(this);
}
void Animation::OnDetach() {
    if (auto* s = engine().Get<AnimationSystem>()) s->Remove(this);
}
void Animation::OnActiveChanged(bool active) {
    if (active && !playAutomatically.empty() && current_ < 0) Play(playAutomatically);
}

void Animator::SetBool(std::string_view name, bool value) {
    bool was = false;
    bool found = false;
    for (auto& [n, v] : params_)
        if (n == name) {
            was = v;
            v = value;
            found = true;
            break;
        }
    if (!found) params_.emplace_back(std::string(name), value);
    // Only a change from false to true starts clips, and a parameter not seen before counts as
    // false. While the animator is disabled the value is stored but nothing plays.
    if (!value || was || !enabled_) return;
    for (auto& l : links)
        if (l.parameter == name)
            if (auto* a = object()->GetComponent<Animation>()) a->Play(l.clip);
}

bool Animator::GetBool(std::string_view name) const {
    for (auto& [n, v] : params_)
        if (n == name) return v;
    return false;
}

void AnimationSystem::Animate() {
    float dt = engine().time().deltaTime;
    if (dt <= 0) return;
    // End events may change the list during the walk: players added wait for the next frame, and
    // the second bound stops the loop if the list shrinks.
    size_t n = players_.size();
    for (size_t i = 0; i < n && i < players_.size(); ++i) players_[i]->Advance(dt);
}

}  // namespace rt
