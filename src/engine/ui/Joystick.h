#pragma once
// The on-screen joystick: a UI pad whose knob follows the finger within a radius. Its two axis
// values (-1..1, right and up positive) are value(), and are written to the store every frame
// under the keys the scene names (none by default: then nothing is stored).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/store/Store.h"
#include "engine/ui/Ui.h"

namespace rt {

class Joystick : public Script {
    RT_COMPONENT(Joystick)
public:
    SceneObject* knob = nullptr;  // the knob image, a child of the pad
    float radius = 60.0f;         // canvas units the knob may move from the centre
    std::string horizontalKey;    // store key of the horizontal value, or empty
    std::string verticalKey;      // store key of the vertical value, or empty

    Vec2 value() const { return value_; }

    void Start() override;
    void Update() override;

private:
    void Follow(Vec2 screen);
    Vec2 value_;
    UiRect* pad_ = nullptr;
    UiRect* knobRect_ = nullptr;
    Canvas* canvas_ = nullptr;
    Store::Handle horizontal_, vertical_;
};

}  // namespace rt
