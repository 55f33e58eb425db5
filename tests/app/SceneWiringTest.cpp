// Every scene of the build's scene list, as the game ships it: it loads and starts without a
// warning or an error, and every button and pointer-event binding in it names an object that
// carries a script with that operation, so no press in the game goes nowhere. Buttons also sit
// on the screen: each has a rectangle under a canvas.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixture.h"
#include "GameScenes.h"
#include "engine/core/Component.h"
#include "engine/base/Log.h"
#include "engine/core/Registry.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Ui.h"
#include "level/Keys.h"

namespace {

using testing_support::SceneList;

// Whether a script on `obj` has the operation `op`.
bool HasOp(const rt::SceneObject& obj, const std::string& op) {
    for (const auto& c : obj.components())
        if (dynamic_cast<const rt::Script*>(c.get()) && c->Class().FindOp(op)) return true;
    return false;
}

std::string ScriptNames(const rt::SceneObject& obj) {
    std::string out;
    for (const auto& c : obj.components())
        if (dynamic_cast<const rt::Script*>(c.get())) out += (out.empty() ? "" : ", ") + c->Class().name();
    return out.empty() ? "no script" : out;
}

bool UnderCanvas(const rt::SceneObject* obj) {
    for (; obj; obj = obj->parent())
        if (obj->GetComponent<rt::Canvas>()) return true;
    return false;
}

class SceneWiringTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // Checks one list of bindings of the object at `where`.
    void ExpectWired(const std::string& where, const std::vector<rt::UiBinding>& bindings) {
        for (const rt::UiBinding& b : bindings) {
            SCOPED_TRACE(where + " -> " + b.op);
            ASSERT_NE(b.target, nullptr) << "the binding names no target object";
            EXPECT_TRUE(HasOp(*b.target, b.op)) << "\"" << b.target->Path() << "\" (" << ScriptNames(*b.target)
                                                << ") has no operation \"" << b.op << "\"";
        }
    }
};

TEST(SceneList, NamesSceneFilesThatExist) {
    std::vector<std::string> names = SceneList();
    ASSERT_FALSE(names.empty()) << "content/scenes.json lists no scene";
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TEST_CONTENT_DIR) / "scenes" / (name + ".json")))
            << name;
}

TEST_P(SceneWiringTest, LoadsCleanlyAndEveryBindingReachesAnOperation) {
    const std::string& name = GetParam();
    LoadScene(name);
    Frame();  // the scripts start
    for (const rt::LogLine& line : log().Lines())
        EXPECT_EQ(line.level, rt::LogLevel::Info) << "scene " << name << " logged: " << line.text;

    for (rt::Button* button : engine().FindObjectsOfType<rt::Button>(true)) {
        const rt::SceneObject& obj = *button->object();
        SCOPED_TRACE("button " + obj.Path());
        EXPECT_NE(obj.GetComponent<rt::UiRect>(), nullptr) << "a button needs a rectangle to be pressed";
        EXPECT_TRUE(UnderCanvas(&obj)) << "a button must sit under a canvas";
        EXPECT_FALSE(button->onClick.empty()) << "the button does nothing";
        ExpectWired(obj.Path() + " onClick", button->onClick);
    }
    for (rt::EventTrigger* trigger : engine().FindObjectsOfType<rt::EventTrigger>(true)) {
        const std::string where = trigger->object()->Path();
        ExpectWired(where + " onDown", trigger->onDown);
        ExpectWired(where + " onDrag", trigger->onDrag);
        ExpectWired(where + " onUp", trigger->onUp);
    }
}

// The music setting reaches every scene's music (looping sounds that play by themselves). The
// picture game is left out of this table: its music follows the game's own sound toggle
// ("MusicVolume").
class MusicSettingTest : public SceneWiringTest {};

std::vector<std::string> ScenesWithTheMusicSetting() {
    std::vector<std::string> names = SceneList();
    std::erase(names, "PictureGame");
    return names;
}

TEST_P(MusicSettingTest, MusicFollowsTheMusicSetting) {
    const std::string& name = GetParam();
    for (int setting : {keys::kMusicOff, keys::kMusicOn}) {
        SCOPED_TRACE("MusicControl " + std::to_string(setting));
        MakeEngine();
        store().SetInt(keys::kMusicControl, setting);
        LoadScene(name);
        Frame();
        for (rt::AudioSource* source : engine().FindObjectsOfType<rt::AudioSource>(true)) {
            if (!source->loop || !source->playOnAwake || !source->isActiveAndEnabled()) continue;
            EXPECT_EQ(source->volume, setting == keys::kMusicOff ? 0.0f : 1.0f) << source->object()->Path();
        }
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string out;
    for (char c : info.param) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(GameScenes, SceneWiringTest, ::testing::ValuesIn(SceneList()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SceneWiringTest);
INSTANTIATE_TEST_SUITE_P(GameScenes, MusicSettingTest, ::testing::ValuesIn(ScenesWithTheMusicSetting()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MusicSettingTest);

}  // namespace
