// Feeds arbitrary bytes to the scene-file loader: it must give an error or a scene, never crash.
// Text that parses is loaded from its compiled form as well, which must give the same outcome
// and the same tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneBinary.h"
#include "engine/core/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rt::Engine* engine = [] {
        rt::EngineConfig config;
        config.storePath.clear();
        return new rt::Engine(config);
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool loaded = engine->LoadSceneFromJson(text, "fuzz.json", error);
    const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    std::string compiled;
    if (!tree.is_discarded() && rt::WriteCompiledScene(tree, text, compiled)) {
        const std::string dump = loaded ? rt::DumpScene(*engine).dump() : "";
        if (loaded) engine->UnloadScene();
        std::string compiledError;
        const bool compiledLoaded = engine->LoadSceneFromJson(text, "fuzz.json", compiledError, compiled);
        if (compiledLoaded != loaded || compiledError != error) __builtin_trap();
        if (compiledLoaded && rt::DumpScene(*engine).dump() != dump) __builtin_trap();
    }
    if (loaded) {
        engine->RunFrame(0.02f);
        engine->UnloadScene();
    }
    return 0;
}
