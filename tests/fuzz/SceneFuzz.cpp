// Feeds arbitrary bytes to the scene-file loader: it must give an error or a scene, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rt::Engine* engine = [] {
        rt::EngineConfig config;
        config.storePath.clear();
        return new rt::Engine(config);
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (engine->LoadSceneFromJson(text, "fuzz.json", error)) {
        engine->RunFrame(0.02f);
        engine->UnloadScene();
    }
    return 0;
}
