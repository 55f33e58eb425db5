/*
 * Runs the vehicle's lamps, indicator sound and horn from button calls. The three indicator
 * buttons share IndicatorButton, which gets a Blinker naming the lamps and the flag to toggle, and
 * a Blink routine then alternates those lamps until StopAll ends it. At most one of the three
 * flags is left on after a press. Start has to run before the buttons are used, as it finds the
 * lamps and puts everything in the off state.
 */
#include "vehicle/IndicatorScript.h"

#include "level/LevelHelpers.h"
#include "vehicle/VehicleScene.h"

RT_REGISTER(IndicatorScript) {
    c.Field("LeftIndicator", &IndicatorScript::LeftIndicator);
    c.Field("RightIndicator", &IndicatorScript::RightIndicator);
    c.Field("MyLight", &IndicatorScript::MyLight);
    c.Op("LeftIndicatorButtonclicked", &IndicatorScript::LeftIndicatorButtonclicked);
    c.Op("RightIndicatorButtonclicked", &IndicatorScript::RightIndicatorButtonclicked);
    c.Op("CenterIndicatorButtonclicked", &IndicatorScript::CenterIndicatorButtonclicked);
    c.Op("LightButtonClicked", &IndicatorScript::LightButtonClicked);
    c.Op("hornButtonDown", &IndicatorScript::hornButtonDown);
    c.Op("hornButtonUp", &IndicatorScript::hornButtonUp);
    c.Op("HornButtonDown", &IndicatorScript::HornButtonDown);
    c.Op("HornButtonUp", &IndicatorScript::HornButtonUp);
}

// Each entry gives left lamp, right lamp and a pointer to the flag its button toggles.
const IndicatorScript::Blinker IndicatorScript::kLeft{true, false, &IndicatorScript::isLeft};
const IndicatorScript::Blinker IndicatorScript::kRight{false, true, &IndicatorScript::isRight};
const IndicatorScript::Blinker IndicatorScript::kHazard{true, true, &IndicatorScript::isCenter};

void IndicatorScript::Awake() { FindSounds(); }

void IndicatorScript::FindSounds() {
    if (!horn) horn = level::FindComponent<rt::AudioSource>(engine(), vehicle_scene::kHornSound);
    if (!indicator) indicator = level::FindComponent<rt::AudioSource>(engine(), vehicle_scene::kIndicatorSound);
}

void IndicatorScript::Start() {
    FindSounds();  // objects created after this one are there by now
    // The lamps may be dark (hidden) in the scene, so they are looked up hidden or not.
    LeftIndicator = vehicle_scene::FindNamed(engine(), vehicle_scene::kLeftIndi);
    RightIndicator = vehicle_scene::FindNamed(engine(), vehicle_scene::kRightIndi);
    MyLight = vehicle_scene::FindNamed(engine(), vehicle_scene::kSpotLight);
    level::Show(LeftIndicator, false);
    level::Show(RightIndicator, false);
    vehicle_scene::SwitchSound(horn, false);
    vehicle_scene::SwitchSound(indicator, false);
    isLeft = isRight = isCenter = islight = false;
}

void IndicatorScript::LeftIndicatorButtonclicked() { IndicatorButton(kLeft); }
void IndicatorScript::RightIndicatorButtonclicked() { IndicatorButton(kRight); }
void IndicatorScript::CenterIndicatorButtonclicked() { IndicatorButton(kHazard); }

// With left blinking, a press on right clears isLeft, ends the left blink and starts the right
// one; a second press on right finds isRight set, clears it and leaves lamps and sound off.
void IndicatorScript::IndicatorButton(const Blinker& b) {
    for (const Blinker* other : {&kLeft, &kRight, &kHazard})
        if (other != &b) this->*(other->flag) = false;
    // The old routine has to end before another starts, or two loops would drive the same lamps.
    StopAll();
    ShowLamps(b, true);
    bool& on = this->*(b.flag);
    on = !on;
    if (!on) {
        StopAll();
        vehicle_scene::SwitchSound(indicator, false);
    } else {
        StartRoutine(Blink(b));
        vehicle_scene::SwitchSound(indicator, true);
    }
}

// Never finishes by itself; the Blinker is taken by value so the routine keeps its own copy across
// the waits.
rt::Routine IndicatorScript::Blink(Blinker b) {
    for (;;) {
        ShowLamps(b, false);
        co_await rt::WaitSeconds(kBlinkHalfPeriod);
        ShowLamps(b, true);
        co_await rt::WaitSeconds(kBlinkHalfPeriod);
    }
}

void IndicatorScript::ShowLamps(const Blinker& b, bool lit) {
    // A lamp outside this blinker is left untouched, which is why StopAll darkens both first.
    if (b.left) level::Show(LeftIndicator, lit);
    if (b.right) level::Show(RightIndicator, lit);
}

void IndicatorScript::StopAll() {
    StopAllRoutines();
    level::Show(LeftIndicator, false);
    level::Show(RightIndicator, false);
}

void IndicatorScript::LightButtonClicked() {
    islight = !islight;
    level::Show(MyLight, islight);
}

void IndicatorScript::hornButtonDown() { vehicle_scene::SwitchSound(horn, true); }
void IndicatorScript::hornButtonUp() { vehicle_scene::SwitchSound(horn, false); }
