#pragma once
// Scene files: versioned JSON describing objects, their children and components (with field
// values and references to other objects by path), and templates to copy at run time.
//
// {
//   "version": 1,
//   "templates": [ object... ],
//   "objects": [ {
//       "name": "Player", "tag": "Player", "active": true,
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//       "components": [ { "type": "GameplayScript", "enabled": true, "LevelTime": 60,
//                         "TimeText": "Canvas/TimeText" } ],
//       "children": [ object... ] } ]
// }
//
// A reference is the path of an object from the scene root ("Canvas/TimeText"), or "$Name"
// for a template (and "$Name/Child" inside it); null for none. A field holding a component
// takes the path of its object and the field's type picks the component.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rt {

class Engine;
class SceneObject;
class Store;

constexpr int kSceneFileVersion = 1;
// A scene file beyond these is refused with one line (the game's largest scene has under 1,000
// objects, nested 6 deep).
constexpr size_t kMaxSceneDepth = 32;
constexpr size_t kMaxSceneObjects = 20000;  // templates included
constexpr size_t kMaxSceneComponents = 40000;
constexpr size_t kMaxSceneFileBytes = size_t(16) << 20;

struct SceneBuild {
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> objects;  // every object of the scene
    std::vector<SceneObject*> roots;
    std::vector<std::unique_ptr<SceneObject>> templates;  // every object of the template trees
};

// Builds a scene from the text of a file without touching the open scene. On a fault the
// error names the file and the place ("Level1.json: /objects/2/components/0/LevelTime: ...").
// `compiled`, the bytes of the file's compiled form where there is one (SceneBinary.h), builds
// the same scene without parsing when it was made from exactly this text.
bool BuildScene(Engine& engine, std::string_view text, const std::string& fileName, SceneBuild& out, std::string& error,
                std::string_view compiled = {});

// The open scene's tree: {"scene": NAME, "objects": [{"name", "tag", "active", "position",
// "text" (labels only), "components": [type names], "children": [...]}]}.
nlohmann::json DumpScene(const Engine& engine);

// Every stored key with its value as one JSON object ({"UserCash": 500, "MusicVolume": 1.0}).
nlohmann::json StoreJson(const Store& store);
// The same as text; `indent` as nlohmann::json::dump takes it. A key that is not UTF-8 is
// written with each byte that does not fit replaced by U+FFFD, so the text is always valid JSON.
std::string DumpStore(const Store& store, int indent);

}  // namespace rt
