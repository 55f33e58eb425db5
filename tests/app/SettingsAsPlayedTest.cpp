// The settings panel of the shipped menu agrees with the shipped driving levels: on a profile
// that never chose a steering mode or a speed unit, the panel names the controls and the unit a
// driving level then plays with. And the settings' pictures are their own: no button of any
// scene wears one as its tile.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Fixture.h"
#include "GameScenes.h"
#include "engine/ui/Ui.h"

namespace {

class SettingsAsPlayedTest : public testing_support::EngineFixture {
protected:
    std::string Text(const std::string& path) {
        auto* text = Comp<rt::Text>(path);
        return text ? text->text : "(missing " + path + ")";
    }
    std::string Picture(const std::string& path) {
        auto* image = Comp<rt::Image>(path);
        return image ? image->sprite : "(missing " + path + ")";
    }
};

TEST_F(SettingsAsPlayedTest, ANeverChosenSteeringAndUnitShowAsTheLevelsPlayThem) {
    for (bool storedZero : {false, true}) {
        SCOPED_TRACE(storedZero ? "stored 0" : "never stored");
        MakeEngine();
        if (storedZero) {
            store().SetInt("SteeringControls", 0);
            store().SetInt("MatricsControl", 0);
        }
        LoadScene("MainMenu");
        Frame(0.02f);
        const std::string box = "Canvas/SettingMenu/Box/";
        EXPECT_EQ(Text(box + "Steering/Value"), "Wheel");
        EXPECT_EQ(Picture(box + "Steering/SteeringImage"), "steering");
        EXPECT_EQ(Text(box + "SpeedUnit/Value"), "km/h");
        EXPECT_EQ(Picture(box + "SpeedUnit/UnitImage"), "kmh");

        for (const char* level : {"Level4", "Level7", "Level10"}) {
            SCOPED_TRACE(level);
            LoadScene(level);
            Frame(0.02f);
            EXPECT_TRUE(Obj("Canvas/Controls/Steering/WheelControls")->activeSelf());
            EXPECT_FALSE(Obj("Canvas/Controls/Steering/SteerButtons")->activeSelf());
            EXPECT_EQ(Text("Canvas/Dashboard/SpeedCaption"), "km/h");
        }
    }
}

TEST_F(SettingsAsPlayedTest, NoButtonWearsASettingsPicture) {
    const std::set<std::string> settingPictures = {"button", "steering", "tilt", "mph", "kmh",
                                                   "low",    "medium",   "high", "On",  "off"};
    for (const std::string& scene : testing_support::SceneList()) {
        SCOPED_TRACE(scene);
        LoadScene(scene);
        for (rt::Button* button : engine().FindObjectsOfType<rt::Button>(true)) {
            auto* tile = button->object()->GetComponent<rt::Image>();
            if (!tile) continue;
            EXPECT_EQ(settingPictures.count(tile->sprite), 0u) << button->object()->Path() << " wears " << tile->sprite;
        }
    }
}

}  // namespace

namespace {

TEST_F(SettingsAsPlayedTest, TheVibrationRowTurnsThePhonesBuzzOffAndOn) {
    LoadScene("MainMenu");
    Frame(0.02f);
    const std::string row = "Canvas/SettingMenu/Box/Vibration/";
    EXPECT_EQ(Text(row + "Value"), "On");
    EXPECT_EQ(Picture(row + "VibrationImage"), "On");
    EXPECT_TRUE(engine().vibrationAllowed());
    Comp<rt::Button>("Canvas/MainMenuButtons/setting")->Click();
    Frame(0.02f);
    for (const char* arrow : {"Right", "Left"}) {
        SCOPED_TRACE(arrow);
        Comp<rt::Button>(row + arrow)->Click();
        Frame(0.02f);
        EXPECT_EQ(store().GetInt("Vibration"), 2);
        EXPECT_EQ(Text(row + "Value"), "Off");
        EXPECT_EQ(Picture(row + "VibrationImage"), "off");
        EXPECT_EQ(Text("Canvas/SettingMenu/Box/Saved"), "Vibration: Off, saved");
        EXPECT_FALSE(engine().vibrationAllowed());
        engine().Vibrate(0.08f);
        EXPECT_EQ(engine().vibrations(), 0);
        Comp<rt::Button>(row + arrow)->Click();
        Frame(0.02f);
        EXPECT_EQ(store().GetInt("Vibration"), 1);
        EXPECT_EQ(Text(row + "Value"), "On");
        EXPECT_TRUE(engine().vibrationAllowed());
    }
    // A profile that turned it off sees it off when the menu opens again.
    store().SetInt("Vibration", 2);
    LoadScene("MainMenu");
    Frame(0.02f);
    EXPECT_EQ(Text(row + "Value"), "Off");
}

}  // namespace
