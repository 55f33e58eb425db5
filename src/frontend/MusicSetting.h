#pragma once
// Sits on a screen's music: when the scene starts, the music's volume follows the music
// setting ("MusicControl": on full volume, off silent), as the main menu and the levels apply it.
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

class MusicSetting : public rt::Script {
    RT_COMPONENT(MusicSetting)
public:
    void Start() override;
};
