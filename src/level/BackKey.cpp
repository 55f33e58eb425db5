/*
 * Start gathers the buttons once, in list order, dropping null entries and objects without a
 * button; Update then acts on the key press.
 */
#include "level/BackKey.h"

RT_REGISTER(BackKey) {
    c.Field("buttons", &BackKey::buttons);
    c.Field("scene", &BackKey::scene);
}

void BackKey::Start() {
    input_ = engine().Get<rt::Input>();
    buttons_.clear();
    for (rt::SceneObject* o : buttons)
        if (auto* b = o ? o->GetComponent<rt::Button>() : nullptr) buttons_.push_back(b);
}

void BackKey::Update() {
    if (!input_ || !input_->GetKeyDown(rt::Key::Escape)) return;
    for (rt::Button* b : buttons_) {
        if (!b->object()->activeInHierarchy() || !b->interactable) continue;
        b->Click();
        // One press clicks one button at most, and the scene loads only when none could be
        // clicked.
        return;
    }
    if (!scene.empty()) engine().LoadScene(scene);
}
