#pragma once
// A simple blinker that starts blinking left by itself when the scene starts. Three cycles,
// left, right and both lamps (the stop lights), each 0.35 s lit and 0.35 s dark, run by delayed
// calls until another cycle takes over.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

class LeftIndicator : public rt::Script {
    RT_COMPONENT(LeftIndicator)
public:
    static constexpr float kBlinkHalfPeriod = 0.35f;  // seconds lit, then seconds dark

    // Found by name at creation.
    rt::SceneObject* leftIndicator = nullptr;   // "LeftLight"
    rt::SceneObject* RightIndicator = nullptr;  // "RightLight"
    rt::AudioSource* horn = nullptr;            // "HornSound"
    bool isLeftIndicator = false;               // the left lamp is lit in the present left cycle

    void Awake() override;
    void Start() override;

    void leftindicatoron();
    void leftindicatoroff();
    void rightindicatoron();
    void rightindicatoroff();
    void StopIndicator();
    void Stopindicatoroff();
    void hornButtonDown();
    void hornButtonUp();

private:
    void FindParts();
    enum class Lamp { Keep, Lit, Dark };
    // A cycle: what its lit step does to each lamp, and the delayed calls that alternate.
    struct Cycle {
        Lamp left;
        Lamp right;
        const char* litOp;
        const char* darkOp;
    };
    static const Cycle kLeftCycle, kRightCycle, kStopCycle;

    // Takes over from any other cycle and lights this one's lamps.
    void LightUp(const Cycle& c);
    // Both lamps out until the cycle lights again.
    void GoDark(const Cycle& c);
    void SetLamp(rt::SceneObject* lamp, Lamp state);
};
