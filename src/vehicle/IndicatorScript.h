#pragma once
// The button-driven indicators, headlight and horn of the driven vehicle. Left, right and hazard
// each toggle with their own button and blink at a 1 s period (dark first, then lit) with the
// indicator sound on; pressing another indicator's button moves straight to that one.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

class IndicatorScript : public rt::Script {
    RT_COMPONENT(IndicatorScript)
public:
    static constexpr float kBlinkHalfPeriod = 0.5f;  // seconds dark, then seconds lit

    // Found by name: the lamps when the scene starts, the sounds at creation.
    rt::SceneObject* LeftIndicator = nullptr;   // "LeftIndi"
    rt::SceneObject* RightIndicator = nullptr;  // "RightIndi"
    rt::SceneObject* MyLight = nullptr;         // "SpotLight", the headlight
    rt::AudioSource* horn = nullptr;            // "HornSound", plays while switched on
    rt::AudioSource* indicator = nullptr;       // "IndicatorSound", on while an indicator is
    bool isLeft = false;
    bool isRight = false;
    bool isCenter = false;  // hazard lights
    bool islight = false;

    void Awake() override;
    void Start() override;

    void LeftIndicatorButtonclicked();
    void RightIndicatorButtonclicked();
    void CenterIndicatorButtonclicked();
    void LightButtonClicked();
    void hornButtonDown();
    void hornButtonUp();
    // Bound by older button set-ups; they do nothing.
    void HornButtonDown() {}
    void HornButtonUp() {}

private:
    void FindSounds();
    // The three blinkers differ only in their lamps and their flag.
    struct Blinker {
        bool left;
        bool right;
        bool IndicatorScript::*flag;
    };
    static const Blinker kLeft, kRight, kHazard;

    void IndicatorButton(const Blinker& b);
    rt::Routine Blink(Blinker b);
    void ShowLamps(const Blinker& b, bool lit);
    // Stops every blink and puts both lamps out.
    void StopAll();
};
