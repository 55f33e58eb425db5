#pragma once
// The follow camera of the levels: keeps its object a set distance behind and a set height
// above a target, glides there at a damping rate in game time and looks at the target. It
// moves after every other per-frame step, so it sees the target's final place for the frame.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace rt {

class FollowCamera : public Script {
    RT_COMPONENT(FollowCamera)
public:
    float distance = 6.0f;  // world units behind the target, along its heading
    float height = 3.0f;    // world units above the target
    float damping = 5.0f;   // share of the remaining way covered per second of game time

    // The object followed (nullptr: the camera stands still). A new target is taken up at
    // once, without a glide from the old place.
    void SetTarget(SceneObject* t);
    SceneObject* target() const { return target_; }

    void LateUpdate() override;

    // Where the camera wants to be for the target's present place and heading.
    Vec3 WantedPosition() const;

private:
    Vec3 WantedFrom(Vec3 targetAt) const;  // for the target standing at `targetAt`
    SceneObject* target_ = nullptr;
    bool snap_ = true;
};

}  // namespace rt
