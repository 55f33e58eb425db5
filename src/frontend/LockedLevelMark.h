#pragma once
// The lock mark over a level not yet open: a press on it answers with a refusal sound and a
// short sideways shake of the mark, so a locked level never takes a tap in silence.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class LockedLevelMark : public rt::Script {
    RT_COMPONENT(LockedLevelMark)
public:
    static constexpr float kShakeSeconds = 0.4f;     // real time, so a paused clock still shakes
    static constexpr float kShakeUnits = 10.0f;      // canvas units to each side at the start
    static constexpr float kShakePerSecond = 12.0f;  // swings per second

    rt::AudioSource* sound = nullptr;  // the refusal

    void Start() override;
    void Pressed();

private:
    rt::Routine Shake();
    rt::UiRect* rect_ = nullptr;
    rt::Vec2 rest_;
    bool shaking_ = false;
};
