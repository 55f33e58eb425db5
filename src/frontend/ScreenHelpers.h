#pragma once
// Small pieces every front-end screen uses: showing and hiding optional scene objects, the
// click sound, and a cash balance in a label.
#include <cstdint>
#include <string>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace frontend {

// Shows or hides an object the scene may have left unset.
inline void SetShown(rt::SceneObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

inline bool IsShown(const rt::SceneObject* obj) { return obj && obj->activeSelf(); }

// The click sound of the buttons: the audio source of the scene object "buttonclick".
class ClickSound {
public:
    static constexpr const char* kObjectName = "buttonclick";
    void Find(rt::Engine& engine) {
        rt::SceneObject* obj = engine.Find(kObjectName);
        source_ = obj ? obj->GetComponent<rt::AudioSource>() : nullptr;
    }
    void Play() const {
        if (source_) source_->Play();
    }

private:
    rt::AudioSource* source_ = nullptr;
};

// Writes a cash balance as plain decimal, with one leading blank when `leadingBlank` is set
// (the way the screens show the balance when they open).
inline void ShowCash(rt::Text* label, int32_t cash, bool leadingBlank) {
    if (label) label->text = (leadingBlank ? " " : "") + std::to_string(cash);
}

}  // namespace frontend
