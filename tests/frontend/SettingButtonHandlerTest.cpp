/*
 * Drives the settings panel through a small scene and checks four things an option touches: the
 * stored number, the picture, the music volume and the graphics level. A test first writes numbers
 * to the store, then calls Open to load the scene and run one frame, and only then presses buttons
 * by calling the panel's methods directly. The order matters, because the panel shows what the
 * store held when it was opened. Table-driven tests run the same steps over many stored values and
 * rows of presses.
 */
#include "frontend/SettingButtonHandler.h"

#include <optional>
#include <vector>

#include "FrontendFixture.h"
#include "engine/services/Quality.h"

namespace {

// Pictures start as "scene" and the volume as 0.5, values that no option sets, so a check can tell
// "left alone" from "set". Steer and Unit are wired through the component's own fields, while Low
// and On are not.
constexpr const char* kSettingsScene = R"({"version": 1, "objects": [
  {"name": "Panel", "components": [{"type": "SettingButtonHandler",
      "SteeringMode": "SettingMenu/Steer", "Matrics": "SettingMenu/Unit"}]},
  {"name": "setting"},
  {"name": "Back"},
  {"name": "Totalcash", "components": [{"type": "Text"}]},
  {"name": "SettingMenu", "children": [
    {"name": "Low", "components": [{"type": "Image", "sprite": "scene"}]},
    {"name": "On", "components": [{"type": "Image", "sprite": "scene"}]},
    {"name": "Steer", "components": [{"type": "Image", "sprite": "scene"}]},
    {"name": "Unit", "components": [{"type": "Image", "sprite": "scene"}]}]},
  {"name": "MMSound", "components": [{"type": "AudioSource", "volume": 0.5}]}
]})";

class SettingsTest : public frontend_test::FrontendFixture {
protected:
    // The frame after loading lets the panel set itself up before a test looks at it. Calling Open
    // again reloads the scene on the same engine and store.
    void Open(const std::string& scene = kSettingsScene) {
        LoadJson(scene, "MainMenu");
        Frame(kFrame);
    }
    SettingButtonHandler& panel() { return *Comp<SettingButtonHandler>("Panel"); }
    const std::string& Picture(const std::string& name) { return Comp<rt::Image>("SettingMenu/" + name)->sprite; }
    float Volume() { return Comp<rt::AudioSource>("MMSound")->volume; }
    int Quality() { return engine().Get<rt::Quality>()->level(); }
    // A new engine on a store of its own, as on a fresh installation.
    void FreshStore() {
        // Works on a copy of the current settings, so only the store path differs in the new
        // engine. A scene opened earlier belonged to the old engine, so Open must follow.
        rt::EngineConfig config = engine().config();
        // The counter is raised before use, giving progress-1.db, progress-2.db and so on, so no
        // two calls in a test share a file.
        config.storePath = dir_.File("progress-" + std::to_string(++stores_) + ".db");
        MakeEngine(config);
    }
    int stores_ = 0;
};

TEST_F(SettingsTest, FreshInstallationShowsLowGraphicsMusicOnAndNoCash) {
    Open();
    EXPECT_FALSE(Shown("Back"));
    EXPECT_FALSE(Shown("SettingMenu"));
    // The label is a space followed by the number, so zero cash reads " 0".
    EXPECT_EQ(Comp<rt::Text>("Totalcash")->text, " 0");
    EXPECT_EQ(Picture("Low"), "low");
    EXPECT_EQ(Picture("On"), "On");
    EXPECT_EQ(Volume(), 1.0f);
    // Nothing stored for steering and speed unit: the panel shows what the driving levels then
    // play with, the wheel and km/h.
    EXPECT_EQ(Picture("Steer"), "steering");
    EXPECT_EQ(Picture("Unit"), "kmh");
}

// A stored 0 shows what it means in play: the levels leave graphics and music alone, drive with
// the wheel and read the speed in km/h.
TEST_F(SettingsTest, SetUpShowsEveryStoredValueAndLeavesOutOfRangeValuesAlone) {
    struct Case {
        int value;
        const char *graphics, *music, *steering, *unit;
        float volume;
    };
    // Graphics and steering have three values, music and unit only two. That is why 3 gives "high"
    // and "tilt" but leaves the other two pictures at "scene" and the volume at 0.5.
    const Case cases[] = {
        {1, "low", "On", "button", "mph", 1.0f},        {2, "medium", "off", "steering", "kmh", 0.0f},
        {3, "high", "scene", "tilt", "scene", 0.5f},    {0, "scene", "scene", "steering", "kmh", 0.5f},
        {-1, "scene", "scene", "scene", "scene", 0.5f}, {9, "scene", "scene", "scene", "scene", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.value));
        for (const char* key : {"GraphicsControls", "MusicControl", "SteeringControls", "MatricsControl"})
            store().SetInt(key, c.value);
        store().SetInt("UserCash", 250);
        // Read before Open, so the later comparison shows that opening the panel did not change
        // the level.
        int quality = Quality();
        // Reloading puts the pictures and volume back to the scene's own. Without it, the "off"
        // and 0.0 left by stored 2 would still be there when 3 expects "scene" and 0.5.
        Open();
        EXPECT_EQ(Picture("Low"), c.graphics);
        EXPECT_EQ(Picture("On"), c.music);
        EXPECT_EQ(Picture("Steer"), c.steering);
        EXPECT_EQ(Picture("Unit"), c.unit);
        EXPECT_EQ(Volume(), c.volume);
        EXPECT_EQ(Quality(), quality);  // levels apply the stored quality when they start
        EXPECT_EQ(Comp<rt::Text>("Totalcash")->text, " 250");
    }
}

// A row of presses on one option and the value each press stores.
struct CycleCase {
    const char* name;
    const char* key;
    const char* image;
    std::vector<const char*> pictures;  // of values 1, 2, 3
    // Runs parallel to stored: stored[i] is the number expected in the store after presses[i], so
    // both lists need the same length.
    std::vector<void (SettingButtonHandler::*)()> presses;
    std::vector<int> stored;
};

std::vector<CycleCase> CycleCases() {
    using H = SettingButtonHandler;
    const std::vector<const char*> steering = {"button", "steering", "tilt"};
    const std::vector<const char*> graphics = {"low", "medium", "high"};
    const std::vector<const char*> unit = {"mph", "kmh"};
    const std::vector<const char*> music = {"On", "off"};
    auto R = &H::RightButtonSteeringMode, L = &H::LeftButtonSteeringMode;
    auto GR = &H::RightButtonGraphics, GL = &H::LeftButtonGraphics;
    auto UR = &H::RightButtonMatrics, UL = &H::LeftButtonMatrics;
    auto MR = &H::RightButtonMusic, ML = &H::LeftButtonMusic;
    // Left does not simply undo right on the three-value options. From position 1, right stores 2,
    // the next left stores 2 again and the one after stores 3, whereas left pressed first stores 3
    // and then 1. With two values either button just alternates.
    return {
        {"steering right", "SteeringControls", "Steer", steering, {R, R, R, R}, {2, 3, 1, 2}},
        {"steering left", "SteeringControls", "Steer", steering, {L, L, L, L}, {3, 1, 2, 3}},
        {"steering left right", "SteeringControls", "Steer", steering, {L, R}, {3, 1}},
        {"steering right left left", "SteeringControls", "Steer", steering, {R, L, L}, {2, 2, 3}},
        {"graphics right", "GraphicsControls", "Low", graphics, {GR, GR, GR, GR}, {2, 3, 1, 2}},
        {"graphics left", "GraphicsControls", "Low", graphics, {GL, GL, GL, GL}, {3, 1, 2, 3}},
        {"graphics left right", "GraphicsControls", "Low", graphics, {GL, GR}, {3, 1}},
        {"unit right", "MatricsControl", "Unit", unit, {UR, UR, UR}, {2, 1, 2}},
        {"unit left", "MatricsControl", "Unit", unit, {UL, UL, UL}, {2, 1, 2}},
        {"unit left right", "MatricsControl", "Unit", unit, {UL, UR, UL}, {2, 1, 2}},
        {"music right", "MusicControl", "On", music, {MR, MR, MR}, {2, 1, 2}},
        {"music left", "MusicControl", "On", music, {ML, ML, ML}, {2, 1, 2}},
        {"music right left", "MusicControl", "On", music, {MR, ML}, {2, 1}},
    };
}

TEST_F(SettingsTest, EveryCycleStartsAtPositionOneWhateverIsStored) {
    for (const CycleCase& c : CycleCases()) {
        // The expected numbers are the same for all six starting states, including nothing stored
        // and the out-of-range 0 and 7, because the stored value does not choose where the cycle
        // begins.
        for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{2},
                                          std::optional<int>{3}, std::optional<int>{0}, std::optional<int>{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", stored " + (stored ? std::to_string(*stored) : "nothing"));
            // Must come before SetInt, which has to write to the new engine's store. It also keeps
            // the presses of the previous round from showing up in the "nothing" case.
            FreshStore();
            if (stored) store().SetInt(c.key, *stored);
            Open();
            for (size_t i = 0; i < c.presses.size(); ++i) {
                (panel().*c.presses[i])();
                EXPECT_EQ(store().GetInt(c.key), c.stored[i]) << "press " << i + 1;
                // Stored values count from 1 and pictures from 0: a stored 2 for steering reads
                // pictures[1], "steering".
                EXPECT_EQ(Picture(c.image), c.pictures[size_t(c.stored[i] - 1)]) << "press " << i + 1;
            }
        }
    }
}

TEST_F(SettingsTest, GraphicsPressSetsTheQualityLevelAtOnce) {
    // The panel opens with 3 stored, yet the first right press stores 2, not 1, since the cycle
    // starts at position 1.
    store().SetInt("GraphicsControls", 3);
    Open();
    const std::pair<void (SettingButtonHandler::*)(), int> presses[] = {
        {&SettingButtonHandler::RightButtonGraphics, 2},  // stores medium
        {&SettingButtonHandler::RightButtonGraphics, 5},  // high
        {&SettingButtonHandler::RightButtonGraphics, 0},  // low
        {&SettingButtonHandler::LeftButtonGraphics, 0},   // position 1 again: left stores high
    };
    int expectedStored[] = {2, 3, 1, 3};
    // Stored 1, 2 and 3 go with quality levels 0, 2 and 5. Unlike opening the panel, a press
    // changes the level immediately, with no frame in between.
    int expectedLevel[] = {2, 5, 0, 5};
    for (size_t i = 0; i < 4; ++i) {
        (panel().*presses[i].first)();
        EXPECT_EQ(store().GetInt("GraphicsControls"), expectedStored[i]) << i;
        EXPECT_EQ(Quality(), expectedLevel[i]) << i;
    }
}

TEST_F(SettingsTest, MusicStoredOffNeedsTwoPressesToTurnOn) {
    store().SetInt("MusicControl", 2);
    Open();
    EXPECT_EQ(Picture("On"), "off");
    EXPECT_EQ(Volume(), 0.0f);
    // The cycle stands at position 1 although "off" is showing, so this press moves to 2 and
    // stores "off" once more. The second press returns to 1, and with two values the left button
    // does that as well as the right.
    panel().RightButtonMusic();
    EXPECT_EQ(store().GetInt("MusicControl"), 2);
    EXPECT_EQ(Volume(), 0.0f);
    panel().LeftButtonMusic();
    EXPECT_EQ(store().GetInt("MusicControl"), 1);
    EXPECT_EQ(Volume(), 1.0f);
    EXPECT_EQ(Picture("On"), "On");
}

TEST_F(SettingsTest, AnOptionWithoutAPictureStillStoresItsValue) {
    std::string scene = kSettingsScene;
    // 29 is the length of the searched text, quotes included, so the two must change together. If
    // the text were not found, replace would throw std::out_of_range.
    scene.replace(scene.find(R"("Matrics": "SettingMenu/Unit")"), 29, R"("Matrics": null)");
    Open(scene);
    panel().RightButtonMatrics();
    EXPECT_EQ(store().GetInt("MatricsControl"), 2);
    // With the field null the panel has no image to change, so the one in the scene keeps its
    // sprite while the cycle still goes 2, then 1.
    EXPECT_EQ(Picture("Unit"), "scene");
    panel().RightButtonMatrics();
    EXPECT_EQ(store().GetInt("MatricsControl"), 1);
}

TEST_F(SettingsTest, SettingsButtonOpensThePanelAndBackClosesIt) {
    Open();
    // The "setting" object and the panel trade places: one is hidden while the other shows, and
    // Back is visible only together with the panel.
    panel().SettingButtonClicked();
    EXPECT_TRUE(Shown("SettingMenu"));
    EXPECT_FALSE(Shown("setting"));
    EXPECT_TRUE(Shown("Back"));
    panel().BackButton();
    EXPECT_FALSE(Shown("SettingMenu"));
    EXPECT_TRUE(Shown("setting"));
    EXPECT_FALSE(Shown("Back"));
}

}  // namespace
