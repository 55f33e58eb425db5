/*
 * Blinks by letting named ops schedule each other: LightUp sets the lamps and schedules the
 * cycle's dark op, GoDark puts them out and schedules its lit op, and so on. A cycle is replaced
 * when another one's lit op runs, because LightUp first cancels the pending calls. Start clears
 * the lamps and horn, then enters the left cycle.
 */
#include "vehicle/LeftIndicator.h"

#include "level/LevelHelpers.h"
#include "vehicle/VehicleScene.h"

RT_REGISTER(LeftIndicator) {
    c.Field("leftIndicator", &LeftIndicator::leftIndicator);
    c.Field("RightIndicator", &LeftIndicator::RightIndicator);
    c.Op("leftindicatoron", &LeftIndicator::leftindicatoron);
    c.Op("leftindicatoroff", &LeftIndicator::leftindicatoroff);
    c.Op("rightindicatoron", &LeftIndicator::rightindicatoron);
    c.Op("rightindicatoroff", &LeftIndicator::rightindicatoroff);
    c.Op("StopIndicator", &LeftIndicator::StopIndicator);
    c.Op("Stopindicatoroff", &LeftIndicator::Stopindicatoroff);
    c.Op("hornButtonDown", &LeftIndicator::hornButtonDown);
    c.Op("hornButtonUp", &LeftIndicator::hornButtonUp);
}

// The op names must match those registered above, as the delayed calls go by name. Keep leaves the
// right lamp as it was until the dark step puts both out.
const LeftIndicator::Cycle LeftIndicator::kLeftCycle{Lamp::Lit, Lamp::Keep, "leftindicatoron", "leftindicatoroff"};
const LeftIndicator::Cycle LeftIndicator::kRightCycle{Lamp::Dark, Lamp::Lit, "rightindicatoron", "rightindicatoroff"};
const LeftIndicator::Cycle LeftIndicator::kStopCycle{Lamp::Lit, Lamp::Lit, "StopIndicator", "Stopindicatoroff"};

void LeftIndicator::Awake() { FindParts(); }

void LeftIndicator::FindParts() {
    if (!leftIndicator) leftIndicator = vehicle_scene::FindNamed(engine(), vehicle_scene::kLeftLight);
    if (!RightIndicator) RightIndicator = vehicle_scene::FindNamed(engine(), vehicle_scene::kRightLight);
    if (!horn) horn = level::FindComponent<rt::AudioSource>(engine(), vehicle_scene::kHornSound);
}

void LeftIndicator::Start() {
    FindParts();  // objects created after this one are there by now
    log().Info("indicator");
    level::Show(leftIndicator, false);
    level::Show(RightIndicator, false);
    vehicle_scene::SwitchSound(horn, false);
    isLeftIndicator = false;
    leftindicatoron();
}

void LeftIndicator::leftindicatoron() {
    log().Info("left");
    // A repeated call while lit returns before the pending dark step is cancelled, so it cannot
    // stretch the lit half.
    if (isLeftIndicator) return;  // already lit in this cycle
    LightUp(kLeftCycle);
    // Set after LightUp, which clears the flag for whichever cycle it starts.
    isLeftIndicator = true;
}

void LeftIndicator::leftindicatoroff() {
    isLeftIndicator = false;
    GoDark(kLeftCycle);
}

void LeftIndicator::rightindicatoron() {
    log().Info("right");
    LightUp(kRightCycle);
}

void LeftIndicator::rightindicatoroff() { GoDark(kRightCycle); }
void LeftIndicator::StopIndicator() { LightUp(kStopCycle); }
void LeftIndicator::Stopindicatoroff() { GoDark(kStopCycle); }

void LeftIndicator::LightUp(const Cycle& c) {
    // Without this the previous cycle's pending step would still fire and carry on beside the new
    // one.
    CancelInvoke();
    // The left cycle's dark step will not come now, so the left lamp is no longer "lit in
    // this cycle"; otherwise the left cycle could never be started again.
    isLeftIndicator = false;
    SetLamp(leftIndicator, c.left);
    SetLamp(RightIndicator, c.right);
    Invoke(c.darkOp, kBlinkHalfPeriod);
}

void LeftIndicator::GoDark(const Cycle& c) {
    level::Show(leftIndicator, false);
    level::Show(RightIndicator, false);
    // Lit again after 0.35 s, so a full cycle takes 0.7 s.
    Invoke(c.litOp, kBlinkHalfPeriod);
}

void LeftIndicator::SetLamp(rt::SceneObject* lamp, Lamp state) {
    if (state != Lamp::Keep) level::Show(lamp, state == Lamp::Lit);
}

void LeftIndicator::hornButtonDown() { vehicle_scene::SwitchSound(horn, true); }
void LeftIndicator::hornButtonUp() { vehicle_scene::SwitchSound(horn, false); }
