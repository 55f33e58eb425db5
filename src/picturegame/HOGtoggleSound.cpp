/*
 * Keeps one setting in step in the store, the button's picture and the music's volume. Awake loads
 * it and a press flips it; both then go through SetSound, which passes the value on to all three.
 */
#include "picturegame/HOGtoggleSound.h"

#include "picturegame/PictureHelpers.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace picturegame {

RT_REGISTER(HOGtoggleSound) {
    c.Base<HOGButtonPress>();
    c.Field("soundObject", &HOGtoggleSound::soundObject);
    c.Field("playerPref", &HOGtoggleSound::playerPref);
    c.Field("currentValue", &HOGtoggleSound::currentValue);
    c.Field("sprites", &HOGtoggleSound::sprites);
    c.Op("SetSound", &HOGtoggleSound::SetSound);
    c.Op("ToggleSound", &HOGtoggleSound::ToggleSound);
    c.Op("StartSound", &HOGtoggleSound::StartSound);
}

void HOGtoggleSound::Awake() {
    HOGButtonPress::Awake();
    // The field's own value is the default, and SetSound writes it back, so the key is stored from
    // the first run on.
    currentValue = store().GetFloat(playerPref, currentValue);
    SetSound();
}

void HOGtoggleSound::SetSound() {
    store().SetFloat(playerPref, currentValue);
    // A stored value outside 0..1 shows no picture rather than reading past the list.
    int picture = int(currentValue);
    // The cast drops the fraction: 0.5 shows picture 0 although the volume is 0.5.
    if (picture >= 0 && picture < int(sprites.size())) Picture::Of(object()).SetSprite(sprites[size_t(picture)]);
    if (!soundObject) return;
    if (auto* music = soundObject->GetComponent<rt::AudioSource>()) music->volume = currentValue;
}

void HOGtoggleSound::ToggleSound() {
    // Swaps 0 and 1; a value in between is mirrored, so 0.25 becomes 0.75.
    currentValue = 1 - currentValue;
    SetSound();
}

void HOGtoggleSound::StartSound() {
    if (!soundObject) return;
    if (auto* music = soundObject->GetComponent<rt::AudioSource>()) music->Play();
}

}  // namespace picturegame
