// Runs every replay of this folder through the headless game and checks the outcome the replay
// file states under "expect": stored keys, the open scene, log lines, objects' state.
//
//   "expect": {"scene": "Level2", "store": {"UserCash": 600}, "log": ["here i am"],
//              "active": {"Canvas/GameComplete": true}, "text": {"Canvas/Cash": "600"},
//              "x": {"Characters/Runner1": -37.167}}
// ("x": an object's world x, within a thousandth).
// A replay plays by itself: its own "scene" (the scene to open) and "set" (stored values before
// the first frame) are the program's to apply. It may also give "seed".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"

// Built for this set of replays: E2E_SET.
[[maybe_unused]] static const char* const kReplaySet = E2E_SET;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::vector<std::string> Replays() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(E2E_DIR))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const Json* FindObject(const Json& list, const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& o : list)
        if (o["name"] == first) {
            if (slash == std::string::npos) return &o;
            return FindObject(o["children"], path.substr(slash + 1));
        }
    return nullptr;
}

class ReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplayTest, PlaysToTheStatedOutcome) {
    fs::path file = fs::path(E2E_DIR) / (GetParam() + ".json");
    Json replay = Json::parse(Slurp(file));
    fs::path dir = fs::temp_directory_path() / ("game-e2e-" + GetParam() + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> args = {"--headless",
                                     "--data-dir",
                                     dir.string(),
                                     "--replay",
                                     file.string(),
                                     "--dump-store",
                                     (dir / "store.json").string(),
                                     "--dump-scene",
                                     (dir / "scene.json").string(),
                                     "--log",
                                     (dir / "log.txt").string()};
    if (replay.contains("seed")) args.insert(args.end(), {"--seed", std::to_string(replay["seed"].get<long>())});
    ASSERT_EQ(testing_support::RunGame(args), 0) << Slurp(dir / "log.txt");
    const Json& expect = replay["expect"];
    Json store = Json::parse(Slurp(dir / "store.json"));
    Json scene = Json::parse(Slurp(dir / "scene.json"));
    std::string log = Slurp(dir / "log.txt");
    if (expect.contains("scene")) {
        EXPECT_EQ(scene["scene"], expect["scene"]);
    }
    if (expect.contains("store"))
        for (auto& [k, v] : expect["store"].items()) {
            ASSERT_TRUE(store.contains(k)) << "stored key " << k << " missing; store: " << store.dump();
            EXPECT_EQ(store[k], v) << "stored key " << k;
        }
    if (expect.contains("absent"))
        for (auto& k : expect["absent"]) {
            EXPECT_FALSE(store.contains(k.get<std::string>())) << k;
        }
    if (expect.contains("log"))
        for (auto& line : expect["log"]) {
            EXPECT_NE(log.find(line.get<std::string>()), std::string::npos) << line;
        }
    if (expect.contains("active"))
        for (auto& [path, v] : expect["active"].items()) {
            const Json* o = FindObject(scene["objects"], path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_EQ((*o)["active"], v) << path;
        }
    if (expect.contains("x"))
        for (auto& [path, v] : expect["x"].items()) {
            const Json* o = FindObject(scene["objects"], path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_NEAR((*o)["position"][0].get<double>(), v.get<double>(), 1e-3) << path;
        }
    if (expect.contains("text"))
        for (auto& [path, v] : expect["text"].items()) {
            const Json* o = FindObject(scene["objects"], path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_EQ((*o)["text"], v) << path;
        }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTest, ::testing::ValuesIn(Replays()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
