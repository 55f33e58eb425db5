#pragma once
// A content folder for tests: the game's scene list ("MainMenu", "BusSelection",
// "LevelSelection", "Level1" to "Level10"), each an empty scene, so a scene load a script
// asks for really happens and the open scene's name shows where the player went.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// Writes the folder at `dir` and returns it, for EngineConfig::contentDir.
inline std::string WriteGameSceneList(const std::string& dir) {
    std::filesystem::create_directories(dir + "/scenes");
    std::vector<std::string> names = {"MainMenu", "BusSelection", "LevelSelection"};
    for (int n = 1; n <= 10; ++n) names.push_back("Level" + std::to_string(n));
    std::string list = R"({"version": 1, "scenes": [)";
    for (size_t i = 0; i < names.size(); ++i) {
        list += (i ? ", \"" : "\"") + names[i] + "\"";
        std::ofstream(dir + "/scenes/" + names[i] + ".json") << R"({"version": 1, "objects": []})";
    }
    std::ofstream(dir + "/scenes.json") << list + "]}";
    return dir;
}

}  // namespace testing_support
