// Stored values outside their coding, as an old version, a cheat or a damaged copy could leave
// them: every scene of the game still loads and plays a few seconds without a crash, and the
// odd values are left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixture.h"
#include "engine/input/Input.h"

namespace {

std::vector<std::string> Scenes() {
    std::ifstream in(std::filesystem::path(TEST_CONTENT_DIR) / "scenes.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    std::vector<std::string> names;
    if (list.is_object() && list.contains("scenes"))
        for (const auto& n : list["scenes"]) names.push_back(n.get<std::string>());
    return names;
}

struct OddValues {
    const char* name;
    std::vector<std::pair<const char*, int>> ints;
};

const OddValues kCases[] = {
    {"OutOfRange",
     {{"GraphicsControls", 7},
      {"SelectedBus", 9},
      {"totalLevels", -3},
      {"MusicControl", 0},
      {"SteeringControls", 99},
      {"MatricsControl", -1},
      {"CurrentLevel", 42},
      {"Bus3Status", 5}}},
    {"Limits",
     {{"UserCash", INT32_MAX},
      {"SelectedBus", INT32_MIN},
      {"totalLevels", INT32_MAX},
      {"ShowRateDialog", INT32_MAX},
      {"AdCallNo", INT32_MAX},
      {"CurrentLevel", INT32_MIN}}},
    {"Zeros", {{"SelectedBus", 0}, {"totalLevels", 0}, {"GraphicsControls", 0}, {"CurrentLevel", 0}}},
};

class OddStoreValuesTest : public testing_support::EngineFixture,
                           public ::testing::WithParamInterface<std::tuple<std::string, int>> {};

TEST_P(OddStoreValuesTest, EverySceneStillPlays) {
    const auto& [scene, which] = GetParam();
    const OddValues& odd = kCases[which];
    for (auto& [k, v] : odd.ints) store().SetInt(k, v);
    LoadScene(scene);
    auto* in = engine().Get<rt::Input>();
    // A few seconds of play with taps across the screen and the back key.
    for (int f = 0; f < 200; ++f) {
        if (f % 20 == 5) {
            rt::Vec2 p{float((f * 37) % 960), float((f * 53) % 540)};
            in->QueuePointerDown(p);
            in->QueuePointerUp(p);
        }
        if (f == 150) in->QueueKeyDown(rt::Key::Escape);
        Frame(0.02f);
        if (engine().sceneName() != scene) break;  // a tap may lead on: that is fine
    }
    EXPECT_FALSE(engine().sceneName().empty());
    // A graphics code outside 1..3 changes nothing, so it is still there as it was.
    if (std::string(odd.ints[0].first) == "GraphicsControls") {
        EXPECT_EQ(store().GetInt("GraphicsControls"), odd.ints[0].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, OddStoreValuesTest,
                         ::testing::Combine(::testing::ValuesIn(Scenes()), ::testing::Values(0, 1, 2)),
                         [](const auto& test) {
                             return std::get<0>(test.param) + "_" + kCases[std::get<1>(test.param)].name;
                         });

}  // namespace
