#pragma once
// The build's scene list (content/scenes.json), for tests that go over every scene.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// The scene names of content/scenes.json, in order; empty when the list cannot be read.
inline std::vector<std::string> SceneList() {
    std::ifstream in(std::filesystem::path(TEST_CONTENT_DIR) / "scenes.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    std::vector<std::string> names;
    if (list.is_object() && list.contains("scenes") && list["scenes"].is_array())
        for (const auto& n : list["scenes"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

}  // namespace testing_support
