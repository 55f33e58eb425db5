#pragma once
// A label that pops and rises each time it is shown ("+100 Cash" after a find): its text swells
// to a third larger and settles back over the first quarter second, and it drifts up the screen
// while it is shown. It only moves and sizes its own label, and puts both back when hidden.
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class PopAndRise : public rt::Script {
    RT_COMPONENT(PopAndRise)
public:
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kPopGrowth = 0.35f;  // the text's largest size over its own
    float riseSpeed = 40.0f;                    // canvas units a second
    float riseSeconds = 1.5f;                   // then it stays where it got to

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Apply();

    rt::UiRect* rect_ = nullptr;
    rt::Text* text_ = nullptr;
    rt::Vec2 basePosition_;
    int baseFontSize_ = 0;
    float shown_ = 0;    // seconds since it was shown
    bool held_ = false;  // basePosition_ and baseFontSize_ hold the label's own values
};
