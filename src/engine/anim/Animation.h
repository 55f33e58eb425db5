#pragma once
// Animation: players holding named clips with a length in seconds, played by name, with an
// event at a clip's end that runs a named operation on the object's scripts; and controllers
// with boolean parameters, each of which may start a clip when it turns true.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

struct AnimationClip {
    std::string name;
    float length = 1.0f;   // seconds of game time
    std::string endEvent;  // operation run on the object's scripts at the clip's end
    bool loop = false;
};

template <> struct FieldCodec<AnimationClip> {
    static std::string Read(const Json& j, AnimationClip& c, LinkContext&);
    static void Refs(AnimationClip&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};

class Animation : public Behaviour {
    RT_COMPONENT(Animation)
public:
    std::vector<AnimationClip> clips;
    std::string playAutomatically;  // clip started when the object is first shown
    bool Play(const std::string& clip);
    void Stop();
    bool isPlaying() const { return current_ >= 0; }
    bool IsPlaying(const std::string& clip) const;
    const std::string& currentClip() const;
    float currentTime() const { return time_; }
    void Advance(float dt);
    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;
    int playCount = 0;

private:
    int current_ = -1;
    float time_ = 0;
};

// A parameter that starts a clip (on the object's Animation) when it turns true.
struct AnimatorLink {
    std::string parameter;
    std::string clip;
};
template <> struct FieldCodec<AnimatorLink> {
    static std::string Read(const Json& j, AnimatorLink& l, LinkContext&);
    static void Refs(AnimatorLink&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};

class Animator : public Behaviour {
    RT_COMPONENT(Animator)
public:
    std::vector<AnimatorLink> links;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    const std::vector<std::pair<std::string, bool>>& parameters() const { return params_; }

private:
    std::vector<std::pair<std::string, bool>> params_;
};

class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(Engine& e) : Subsystem(e) {}
    // Clips advance in game time after the late per-frame steps.
    void Animate() override;
    void Add(Animation* a) { players_.push_back(a); }
    void Remove(Animation* a) { std::erase(players_, a); }

private:
    std::vector<Animation*> players_;
};

}  // namespace rt
