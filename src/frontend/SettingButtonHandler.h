#pragma once
// The settings panel: steering mode, speed unit, graphics quality, music and vibration, each
// stepped by a left and a right arrow, stored at once; graphics, music and vibration also take
// effect at once.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class SettingButtonHandler : public rt::Script {
    RT_COMPONENT(SettingButtonHandler)
public:
    // Cycle positions of the four options; each starts at 1 with the scene.
    int settingControl = 1;
    int MatricsControl = 1;
    int GraphicsControl = 1;
    int MusicControl = 1;
    int VibrationControl = 1;

    // Scene-set: the steering-mode and speed-unit pictures.
    rt::Image* SteeringMode = nullptr;
    rt::Image* Matrics = nullptr;
    // Scene-set: each option's value in words, and the line that confirms the last press.
    rt::Text* SteeringText = nullptr;
    rt::Text* MatricsText = nullptr;
    rt::Text* GraphicsText = nullptr;
    rt::Text* MusicText = nullptr;
    rt::Image* Vibration = nullptr;
    rt::Text* VibrationText = nullptr;
    rt::Text* savedText = nullptr;
    // Bound by name at creation.
    rt::Image* Graphics = nullptr;
    rt::Image* Music = nullptr;
    rt::SceneObject* SettingMenu = nullptr;
    rt::SceneObject* Back = nullptr;
    rt::SceneObject* settingButton = nullptr;
    rt::Text* cashText = nullptr;
    // Found at scene start.
    rt::AudioSource* audio = nullptr;

    void Awake() override;
    void Start() override;

    void SettingButtonClicked();
    void ShowSettingDialogue();
    void BackButton();
    void HideSettingDialogue();
    void LeftButtonSteeringMode();
    void RightButtonSteeringMode();
    void LeftButtonMatrics();
    void RightButtonMatrics();
    void LeftButtonGraphics();
    void RightButtonGraphics();
    void LeftButtonMusic();
    void RightButtonMusic();
    void LeftButtonVibration();
    void RightButtonVibration();

    // One stored setting: its key, the picture of each value and what a value changes at once.
    struct Option;

private:
    void Bind();
    // An arrow press: stores the value the option's cycle table gives for `position`, shows
    // and applies it, then moves the position one step left or right.
    void Press(const Option& option, int& position, bool right);
    // Shows a value and sets the music volume; a press (`pressed`) also stores the value and
    // sets the quality level.
    void Apply(const Option& option, int value, bool pressed);
    // Shows the stored value when the scene starts (values outside the coding change nothing).
    void ShowStored(const Option& option);
};
