#pragma once
// The scene names the driving-level scripts look for, and small helpers they share.
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace vehicle_scene {

// Lamps and sounds of the indicators.
inline constexpr const char* kLeftIndi = "LeftIndi";
inline constexpr const char* kRightIndi = "RightIndi";
inline constexpr const char* kSpotLight = "SpotLight";
inline constexpr const char* kLeftLight = "LeftLight";
inline constexpr const char* kRightLight = "RightLight";
inline constexpr const char* kHornSound = "HornSound";
inline constexpr const char* kIndicatorSound = "IndicatorSound";

// Tags.
inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kPassengersTag = "passengers";
inline constexpr const char* kCarsTag = "Cars";

// The first object of this name anywhere in the scene, shown or hidden (depth first, in
// scene order), or nullptr.
inline rt::SceneObject* FindNamedBelow(rt::SceneObject* o, std::string_view name) {
    if (o->name() == name) return o;
    for (rt::SceneObject* c : o->children())
        if (rt::SceneObject* hit = FindNamedBelow(c, name)) return hit;
    return nullptr;
}
inline rt::SceneObject* FindNamed(rt::Engine& engine, std::string_view name) {
    for (rt::SceneObject* r : engine.roots())
        if (rt::SceneObject* hit = FindNamedBelow(r, name)) return hit;
    return nullptr;
}

// Switching a sound on or off enables or disables its source; whether it then plays is the
// source's own set-up.
inline void SwitchSound(rt::AudioSource* source, bool on) {
    if (source) source->SetEnabled(on);
}

}  // namespace vehicle_scene
