#pragma once
// Small pieces the level scripts share: showing and hiding scene objects the scene may have
// left unset, sounds and images of named scene objects, and the click sound.
#include <string>
#include <string_view>
#include <vector>

#include "level/Keys.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace level {

// Shows or hides an object the scene may have left unset.
inline void Show(rt::SceneObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

// The component of the active scene object `name`, or nullptr.
template <class T> T* FindComponent(rt::Engine& engine, std::string_view name) {
    rt::SceneObject* obj = engine.Find(name);
    return obj ? obj->GetComponent<T>() : nullptr;
}

inline void Play(rt::AudioSource* source) {
    if (source) source->Play();
}

inline void Stop(rt::AudioSource* source) {
    if (source) source->Stop();
}

inline void SwitchImage(rt::Image* image, bool on) {
    if (image) image->SetEnabled(on);
}

inline void SetLabel(rt::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

// The game is frozen this frame: no game time passed in it (a pause or outcome dialog set the
// time scale to 0 before the frame, or an advert covers the game). No gameplay input acts then,
// swipes, keys, lane buttons and taps on the level's objects alike. A pause pressed during a
// frame freezes from the next one on: the frame's time was counted already, by the clock, the
// score and the delayed calls, so the runner takes its step of it too.
inline bool GameFrozen(const rt::Engine& engine) { return engine.time().deltaTime <= 0; }

// The music setting on a scene's music: "MusicControl" on (1) plays it at full volume, off (2)
// silences it; other values leave the volume alone.
inline void ApplyMusicSetting(const rt::Store& store, rt::AudioSource* music) {
    if (!music) return;
    int32_t setting = store.GetInt(keys::kMusicControl, keys::kDefaultMusic);
    if (setting == keys::kMusicOff) music->volume = 0;
    if (setting == keys::kMusicOn) music->volume = 1;
}

// The click sound of the buttons: the audio source of the scene object "buttonclick".
inline constexpr const char* kClickSoundObject = "buttonclick";
inline rt::AudioSource* FindClickSound(rt::Engine& engine) {
    return FindComponent<rt::AudioSource>(engine, kClickSoundObject);
}

// The first child of a scene object, or nullptr.
inline rt::SceneObject* FirstChild(const rt::SceneObject* obj) {
    return obj && obj->childCount() > 0 ? obj->GetChild(0) : nullptr;
}

// Entry `n` - 1 of a list of characters (character numbers count from 1), or nullptr when
// the number names no entry.
template <class T> T* CharacterEntry(const std::vector<T*>& list, int n) {
    return n >= 1 && size_t(n) <= list.size() ? list[size_t(n) - 1] : nullptr;
}

// The character the player chose ("SelectedBus") on a roster of `count` characters (or
// vehicles): a stored choice the roster has no entry for plays the first.
inline int32_t SelectedCharacter(const rt::Store& store, size_t count) {
    int32_t n = store.GetInt(keys::kSelectedBus, keys::kDefaultSelectedBus);
    return n >= 1 && size_t(n) <= count ? n : 1;
}

// The reward label of the outcome dialogs: the last level's score ("CurrentScore").
inline void ShowStoredScore(rt::Text* label, const rt::Store& store) {
    SetLabel(label, std::to_string(store.GetInt(keys::kCurrentScore, 0)));
}

}  // namespace level
