#include "frontend/SettingButtonHandler.h"

#include "frontend/ScreenHelpers.h"
#include "level/Keys.h"
#include "engine/services/Quality.h"

namespace {
// Objects the handler binds by name.
constexpr const char* kSettingButtonObject = "setting";
constexpr const char* kCashObject = "Totalcash";
constexpr const char* kBackObject = "Back";
constexpr const char* kMenuObject = "SettingMenu";
constexpr const char* kGraphicsObject = "Low";
constexpr const char* kMusicObject = "On";
constexpr const char* kMenuMusicObject = "MMSound";

// Menu music volume of music values 1 (on) and 2 (off).
constexpr float kMusicVolumes[2] = {1.0f, 0.0f};

// The value an arrow stores at cycle positions 1, 2, 3. Pressed alone, either arrow of a
// three-value option steps the stored value forward through 1, 2, 3, 1 ...; both arrows of a
// two-value option toggle it.
constexpr int kThreeValueLeft[3] = {3, 2, 1};
constexpr int kThreeValueRight[3] = {2, 3, 1};
constexpr int kTwoValue[2] = {2, 1};
}  // namespace

struct SettingButtonHandler::Option {
    enum class Effect { None, QualityLevel, MusicVolume };
    const char* key;
    int defaultValue;  // what the set-up reads for a key never written
    int zeroPlays;     // the value a stored 0 means in play (0: none, the picture stays)
    int valueCount;    // 2 or 3
    const char* pictures[3];
    rt::Image* SettingButtonHandler::*image;
    Effect effect;
    const char* name;      // as the panel names the setting
    const char* words[3];  // each value in words, shown beside its picture
    rt::Text* SettingButtonHandler::*text;
};

namespace {
using Option = SettingButtonHandler::Option;
const Option kSteering{keys::kSteeringControls,        0,
                       keys::kUnchosenSteeringPlays,   3,
                       {"button", "steering", "tilt"}, &SettingButtonHandler::SteeringMode,
                       Option::Effect::None,           "Steering",
                       {"Buttons", "Wheel", "Tilt"},   &SettingButtonHandler::SteeringText};
const Option kSpeedUnit{keys::kMatricsControl,         0,
                        keys::kUnchosenSpeedUnitPlays, 2,
                        {"mph", "kmh", nullptr},       &SettingButtonHandler::Matrics,
                        Option::Effect::None,          "Speed unit",
                        {"mph", "km/h", nullptr},      &SettingButtonHandler::MatricsText};
const Option kGraphics{keys::kGraphicsControls,
                       keys::kDefaultGraphics,
                       0,
                       3,
                       {"low", "medium", "high"},
                       &SettingButtonHandler::Graphics,
                       Option::Effect::QualityLevel,
                       "Graphics",
                       {"Low", "Medium", "High"},
                       &SettingButtonHandler::GraphicsText};
const Option kMusic{keys::kMusicControl,
                    keys::kDefaultMusic,
                    0,
                    2,
                    {"On", "off", nullptr},
                    &SettingButtonHandler::Music,
                    Option::Effect::MusicVolume,
                    "Music",
                    {"On", "Off", nullptr},
                    &SettingButtonHandler::MusicText};
// The phone's buzz at a crash, a fall or a find: the engine reads the stored value each time.
const Option kVibration{keys::kVibration,
                        keys::kVibrationOn,
                        0,
                        2,
                        {"On", "off", nullptr},
                        &SettingButtonHandler::Vibration,
                        Option::Effect::None,
                        "Vibration",
                        {"On", "Off", nullptr},
                        &SettingButtonHandler::VibrationText};
}  // namespace

RT_REGISTER(SettingButtonHandler) {
    c.Field("SteeringMode", &SettingButtonHandler::SteeringMode);
    c.Field("Matrics", &SettingButtonHandler::Matrics);
    c.Field("SteeringText", &SettingButtonHandler::SteeringText);
    c.Field("MatricsText", &SettingButtonHandler::MatricsText);
    c.Field("GraphicsText", &SettingButtonHandler::GraphicsText);
    c.Field("MusicText", &SettingButtonHandler::MusicText);
    c.Field("Vibration", &SettingButtonHandler::Vibration);
    c.Field("VibrationText", &SettingButtonHandler::VibrationText);
    c.Field("savedText", &SettingButtonHandler::savedText);
    c.Op("SettingButtonClicked", &SettingButtonHandler::SettingButtonClicked);
    c.Op("ShowSettingDialogue", &SettingButtonHandler::ShowSettingDialogue);
    c.Op("BackButton", &SettingButtonHandler::BackButton);
    c.Op("HideSettingDialogue", &SettingButtonHandler::HideSettingDialogue);
    c.Op("LeftButtonSteeringMode", &SettingButtonHandler::LeftButtonSteeringMode);
    c.Op("RightButtonSteeringMode", &SettingButtonHandler::RightButtonSteeringMode);
    c.Op("LeftButtonMatrics", &SettingButtonHandler::LeftButtonMatrics);
    c.Op("RightButtonMatrics", &SettingButtonHandler::RightButtonMatrics);
    c.Op("LeftButtonGraphics", &SettingButtonHandler::LeftButtonGraphics);
    c.Op("RightButtonGraphics", &SettingButtonHandler::RightButtonGraphics);
    c.Op("LeftButtonMusic", &SettingButtonHandler::LeftButtonMusic);
    c.Op("RightButtonMusic", &SettingButtonHandler::RightButtonMusic);
    c.Op("LeftButtonVibration", &SettingButtonHandler::LeftButtonVibration);
    c.Op("RightButtonVibration", &SettingButtonHandler::RightButtonVibration);
}

void SettingButtonHandler::Awake() { Bind(); }

// Binds every field still unset to its object by name. Creation sees only the objects made
// active before this one, so the set-up binds again what creation could not find yet.
void SettingButtonHandler::Bind() {
    if (!settingButton) settingButton = engine().Find(kSettingButtonObject);
    if (!cashText) cashText = level::FindComponent<rt::Text>(engine(), kCashObject);
    if (!Back) Back = engine().Find(kBackObject);
    if (!SettingMenu) SettingMenu = engine().Find(kMenuObject);
    if (!Graphics) Graphics = level::FindComponent<rt::Image>(engine(), kGraphicsObject);
    if (!Music) Music = level::FindComponent<rt::Image>(engine(), kMusicObject);
}

void SettingButtonHandler::Start() {
    Bind();
    level::Show(Back, false);
    level::Show(SettingMenu, false);
    frontend::ShowCash(cashText, store().GetInt(keys::kUserCash, 0), true);
    audio = level::FindComponent<rt::AudioSource>(engine(), kMenuMusicObject);
    GraphicsControl = 1;
    ShowStored(kGraphics);
    MusicControl = 1;
    ShowStored(kMusic);
    settingControl = 1;
    MatricsControl = 1;
    // The steering mode and the speed unit show their stored values too, so the panel opens
    // with every option's state in view.
    ShowStored(kSteering);
    ShowStored(kSpeedUnit);
    VibrationControl = 1;
    ShowStored(kVibration);
}

// The panel opens on what the stored value means in play, so a profile that never chose a
// steering mode or a speed unit sees the wheel and km/h it drives with.
void SettingButtonHandler::ShowStored(const Option& option) {
    int value = store().GetInt(option.key, option.defaultValue);
    if (value == 0) value = option.zeroPlays;
    if (value >= 1 && value <= option.valueCount) Apply(option, value, false);
}

void SettingButtonHandler::Apply(const Option& option, int value, bool pressed) {
    switch (option.effect) {
        case Option::Effect::MusicVolume:
            if (audio) audio->volume = kMusicVolumes[value - 1];
            break;
        case Option::Effect::QualityLevel:
            if (pressed)
                if (auto* quality = engine().Get<rt::Quality>()) quality->SetLevel(keys::QualityForGraphics(value));
            break;
        case Option::Effect::None: break;
    }
    if (pressed) store().SetInt(option.key, value);
    if (rt::Image* image = this->*option.image) image->sprite = option.pictures[value - 1];
    if (rt::Text* text = this->*option.text) text->text = option.words[value - 1];
    // Every press says what it stored, also when the value was the one already shown.
    if (pressed && savedText) savedText->text = std::string(option.name) + ": " + option.words[value - 1] + ", saved";
}

void SettingButtonHandler::Press(const Option& option, int& position, bool right) {
    const int count = option.valueCount;
    if (position >= 1 && position <= count) {
        const int* table = count == 2 ? kTwoValue : right ? kThreeValueRight : kThreeValueLeft;
        Apply(option, table[position - 1], true);
    }
    if (right)
        position = position == count ? 1 : position + 1;
    else
        position = position - 1 == 0 ? count : position - 1;
}

void SettingButtonHandler::SettingButtonClicked() { ShowSettingDialogue(); }

void SettingButtonHandler::ShowSettingDialogue() {
    level::Show(SettingMenu, true);
    level::Show(settingButton, false);
    level::Show(Back, true);
}

void SettingButtonHandler::BackButton() { HideSettingDialogue(); }

void SettingButtonHandler::HideSettingDialogue() {
    level::Show(SettingMenu, false);
    level::Show(settingButton, true);
    level::Show(Back, false);
}

void SettingButtonHandler::LeftButtonSteeringMode() { Press(kSteering, settingControl, false); }
void SettingButtonHandler::RightButtonSteeringMode() { Press(kSteering, settingControl, true); }
void SettingButtonHandler::LeftButtonMatrics() { Press(kSpeedUnit, MatricsControl, false); }
void SettingButtonHandler::RightButtonMatrics() { Press(kSpeedUnit, MatricsControl, true); }
void SettingButtonHandler::LeftButtonGraphics() { Press(kGraphics, GraphicsControl, false); }
void SettingButtonHandler::RightButtonGraphics() { Press(kGraphics, GraphicsControl, true); }
void SettingButtonHandler::LeftButtonMusic() { Press(kMusic, MusicControl, false); }
void SettingButtonHandler::RightButtonMusic() { Press(kMusic, MusicControl, true); }
void SettingButtonHandler::LeftButtonVibration() { Press(kVibration, VibrationControl, false); }
void SettingButtonHandler::RightButtonVibration() { Press(kVibration, VibrationControl, true); }
