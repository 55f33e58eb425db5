#pragma once
// The game's scenes as the benchmarks open them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// An engine on the game's content, its store in memory.
rt::EngineConfig GameConfig();
// The build's scene list.
std::vector<std::string> SceneNames();
// The scene with its level run going (objective confirmed, half a second of play), on a screen
// of width x height; nullptr when it cannot be loaded.
std::unique_ptr<rt::Engine> OpenScene(const std::string& scene, int width = 960, int height = 540);
