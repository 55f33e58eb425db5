/*
 * Applies the stored setting once, to this object's own audio source.
 */
#include "frontend/MusicSetting.h"

#include "level/LevelHelpers.h"

RT_REGISTER(MusicSetting) {}

void MusicSetting::Start() { level::ApplyMusicSetting(store(), object()->GetComponent<rt::AudioSource>()); }
