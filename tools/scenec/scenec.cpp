// Compiles the game's scene files: each SCENES_DIR/NAME.json into OUTPUT_DIR/NAME.scene, the
// binary form the game loads without parsing (src/engine/core/SceneBinary.h). The build runs
// it; nothing it makes is committed. A file that is not valid JSON gets an empty compiled file,
// which the game passes over: loading the JSON then reports the fault as it always has.
// Usage: scenec SCENES_DIR OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/base/Files.h"
#include "engine/core/SceneBinary.h"

namespace fs = std::filesystem;

namespace {

// Written beside the target and renamed over it, so a game (or a second build tree) reading
// the folder meanwhile sees the old file or the new one, never half of one.
bool WriteReplacing(const fs::path& target, const std::string& bytes) {
    const fs::path part = target.string() + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(part, target, ec);
    if (ec) fs::remove(part, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenec SCENES_DIR OUTPUT_DIR\n");
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    std::error_code ec;
    fs::create_directories(to, ec);
    int failed = 0;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::string text;
        if (rt::ReadWholeFile(entry.path().string(), std::string().max_size() - 1, text) != rt::FileRead::Read) {
            std::fprintf(stderr, "scenec: cannot read %s\n", entry.path().c_str());
            ++failed;
            continue;
        }
        const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
        std::string compiled;
        if (tree.is_discarded() || !rt::WriteCompiledScene(tree, text, compiled)) {
            std::fprintf(stderr, "scenec: %s is not valid JSON; the game will parse it (and say so)\n",
                         entry.path().c_str());
            compiled.clear();
        }
        if (!WriteReplacing(to / (entry.path().stem().string() + ".scene"), compiled)) {
            std::fprintf(stderr, "scenec: cannot write %s\n", (to / entry.path().stem()).c_str());
            ++failed;
        }
    }
    if (ec) {
        std::fprintf(stderr, "scenec: cannot read %s: %s\n", from.c_str(), ec.message().c_str());
        return 1;
    }
    return failed ? 1 : 0;
}
