#include "picturegame/HOGButtonPress.h"

#include "engine/audio/Audio.h"

namespace picturegame {

namespace {
constexpr float kSwellFactor = 1.1f;      // the press makes the button a tenth bigger
constexpr float kRestTolerance = 1.01f;   // within 1 % of its size the button snaps back
constexpr float kShrinkPerSecond = 1.0f;  // scale units per second of game time
}  // namespace

RT_REGISTER(HOGButtonPress) {
    c.Field("soundClick", &HOGButtonPress::soundClick);
    c.Field("soundSource", &HOGButtonPress::soundSource);
    c.Field("clickEffect", &HOGButtonPress::clickEffect);
    c.Op("ClickEffect", &HOGButtonPress::ClickEffect);
    // A press as a tap gives it, for a UI button's binding (the main menu's picture-game buttons).
    c.Op("Press", &HOGButtonPress::OnTap);
}

void HOGButtonPress::Awake() { thisTransform = object(); }

void HOGButtonPress::OnTap() {
    if (clickEffect) StartRoutine(ClickEffect());
    PlayClick();
    Pressed();
}

void HOGButtonPress::PlayClick() {
    if (!soundSource || soundClick.empty()) return;
    if (auto* source = soundSource->GetComponent<rt::AudioSource>()) source->PlayOneShot(soundClick);
}

rt::Routine HOGButtonPress::ClickEffect() {
    rt::SceneObject* button = thisTransform ? thisTransform : object();
    const rt::Vec3 start = button->localScale();
    button->SetLocalScale(start * kSwellFactor);
    while (button->localScale().x > start.x * kRestTolerance) {
        co_await rt::NextPhysicsStep();
        rt::Vec3 s = button->localScale();
        s.x -= time().fixedDeltaTime * kShrinkPerSecond;
        s.y = s.x;
        button->SetLocalScale(s);
    }
    button->SetLocalScale(start);
}

}  // namespace picturegame
