#pragma once
// Shows what a miss costs where the finger landed: a tap on the miss area puts "-1 s" (the
// controller's time loss) at the tap, rising and gone within a moment.
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace picturegame {

class HOGGameController;

class HOGMissMark : public rt::Script {
    RT_COMPONENT(HOGMissMark)
public:
    static constexpr float kShowSeconds = 0.8f;  // game time the mark stays up
    static constexpr float kRiseUnits = 40.0f;   // canvas units it rises meanwhile

    rt::SceneObject* plate = nullptr;  // a rectangle under a canvas, hidden until a miss
    rt::Text* mark = nullptr;          // the label on it

    void Start() override;
    void OnTap() override;

private:
    rt::Routine Rise(rt::Vec2 from);
    rt::Input* input_ = nullptr;
    HOGGameController* controller_ = nullptr;
    rt::UiRect* rect_ = nullptr;
    const rt::Canvas* canvas_ = nullptr;
    int shown_ = 0;  // marks started; only the newest one hides the label
};

}  // namespace picturegame
