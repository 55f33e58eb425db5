#pragma once
// The progress store's keys, their defaults, the scene names and the level-number rules.
// Every script that reads or writes a stored value names it from here.
#include <string>

#include "engine/core/Engine.h"
#include "engine/store/Store.h"

namespace keys {

// Progress and economy.
inline constexpr const char* kUserCash = "UserCash";            // int, default 0
inline constexpr const char* kSelectedBus = "SelectedBus";      // int 1..4, default 1
inline constexpr const char* kTotalLevels = "totalLevels";      // int, default 1
inline constexpr const char* kCurrentLevel = "CurrentLevel";    // int, default 1 or 0 (see readers)
inline constexpr const char* kCurrentScore = "CurrentScore";    // int, default 0
inline constexpr const char* kTotalScore = "TotalScore";        // int, written only
inline constexpr const char* kUserHints = "UserHints";          // int, default 0
inline constexpr const char* kModeSelection = "ModeSelection";  // int: 0 free, 1 career, 2 garage
inline constexpr int kModeFree = 0;
inline constexpr int kModeCareer = 1;
inline constexpr int kModeGarage = 2;
// "Bus" + N + "Status": 1 owned, 0 locked.
inline std::string BusStatus(int n) { return "Bus" + std::to_string(n) + "Status"; }

// Settings.
inline constexpr const char* kGraphicsControls = "GraphicsControls";  // 1 low, 2 medium, 3 high
inline constexpr const char* kMusicControl = "MusicControl";          // 1 on, 2 off
inline constexpr int kMusicOn = 1;
inline constexpr int kMusicOff = 2;
inline constexpr const char* kSteeringControls = "SteeringControls";  // 1 buttons, 2 wheel, 3 tilt
inline constexpr const char* kMatricsControl = "MatricsControl";      // 1 mph image, 2 kmh image
// What a steering mode or speed unit never chosen (a missing key or a stored 0) means in play:
// the driving levels keep the wheel their scenes show, and the speed reads in km/h.
inline constexpr int kUnchosenSteeringPlays = 2;
inline constexpr int kUnchosenSpeedUnitPlays = 2;
inline constexpr const char* kControls = "Controls";        // lane cart: 1 buttons, 2 tilt
inline constexpr const char* kMusicVolume = "MusicVolume";  // float, picture game toggle
inline constexpr const char* kVibration = "Vibration";      // 1 on (default), 2 off
inline constexpr int kVibrationOn = 1;
inline constexpr int kVibrationOff = 2;
inline const bool kVibrationDeclared = rt::Engine::DeclareVibrationSetting({kVibration, kVibrationOff});
// How long the phone buzzes at a crash or a fall.
inline constexpr float kCrashBuzzSeconds = 0.08f;

// Values passed between scripts.
inline constexpr const char* kBusSpeed = "BusSpeed";  // float
inline constexpr const char* kSterrr = "Sterrr";      // float, joystick horizontal
inline constexpr const char* kVeri = "VERI";          // float, joystick vertical

// Which keys are which, for the store: these are values of the run, written on every step and
// read only within the run, so they make no commit of their own more often than about once a
// second and otherwise ride with the next commit. Every other key is progress (cash, levels,
// ownership, settings, counters) and is committed at the end of the frame that wrote it.
inline constexpr const char* kRunValues[] = {kBusSpeed, kSterrr, kVeri};
inline const bool kRunValuesDeclared = rt::Store::DeclareRunValues(kRunValues);

// What the player is told when progress cannot be saved, or was found damaged and set aside.
inline constexpr const char* kStoreTroubleNotice = "Progress can't be saved right now";
inline constexpr const char* kStoreSetAsideNotice =
    "Saved progress was damaged: it is kept aside and play starts afresh";
inline const bool kStoreNoticesDeclared = rt::Engine::DeclareStoreNotices({kStoreTroubleNotice, kStoreSetAsideNotice});

// Counters.
inline constexpr const char* kShowRateDialog = "ShowRateDialog";  // int, default 1
inline constexpr const char* kAlreadyRated = "AlreadyRated";      // int, default 0
inline constexpr const char* kAdCallNo = "AdCallNo";              // int, default 0
inline constexpr const char* kImageName = "ImageName";            // int, default 0

// The quality preset a "GraphicsControls" code picks: 1 low (0), 2 medium (2), 3 high (5);
// -1 for codes outside the coding, which change nothing.
inline constexpr int QualityForGraphics(int code) {
    switch (code) {
        case 1: return 0;
        case 2: return 2;
        case 3: return 5;
        default: return -1;
    }
}

// Defaults where the readers agree.
inline constexpr int kDefaultSelectedBus = 1;
inline constexpr int kDefaultTotalLevels = 1;
inline constexpr int kDefaultGraphics = 1;
inline constexpr int kDefaultMusic = 1;
inline constexpr int kDefaultShowRateDialog = 1;
// "CurrentLevel" as the level controller and the level-complete dialog read it; the
// level-selection screen and the objective dialog read it with 0.
inline constexpr int kDefaultCurrentLevel = 1;

}  // namespace keys

namespace scenes {

inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kBusSelection = "BusSelection";
inline constexpr const char* kLevelSelection = "LevelSelection";
inline constexpr int kLevelCount = 10;
// "Level" + n in decimal without leading zeros.
inline std::string Level(int n) { return "Level" + std::to_string(n); }

}  // namespace scenes
