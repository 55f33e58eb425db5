// Plays fuzzed input through the game's own scenes and every script on them. The first byte
// picks a scene of the build's list; the rest is read four bytes an event (frames to wait
// before it, its kind, two parameters): taps on the scene's UI objects, pointer and touch
// strokes, keys, tilts, advert states and answers. The events go through the replay reader,
// as a replay file's would; GameStoreFuzz plays the same on a real store file. Whatever comes, the game must neither crash nor trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace {

constexpr long kMaxFrames = 300;  // 6 s of play an input
constexpr float kFrameSeconds = 0.02f;
constexpr const char* kKeys[] = {"Escape", "F", "Left", "Right", "Up", "Down", "W", "A", "S", "D", "Return", "Space"};
constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
constexpr const char* kActions[] = {"down", "move", "up"};
constexpr const char* kResults[] = {"Finished", "Skipped", "Failed"};

void CollectButtons(const rt::SceneObject* o, std::vector<std::string>& out) {
    if (o->GetComponent<rt::UiRect>()) out.push_back(o->Path());
    for (const rt::SceneObject* c : o->children()) CollectButtons(c, out);
}

#ifdef GAME_FUZZ_REAL_STORE
// The store on a real SQLite file, in a folder of its own made once for the run and emptied
// before each input, so the scripts' writes go through every commit path of the store.
const std::string& StoreFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/game-store-fuzz-XXXXXX";
        if (!mkdtemp(name)) __builtin_trap();
        return std::string(name);
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          std::filesystem::remove_all(StoreFolder(), ec);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    rt::EngineConfig config;
    config.contentDir = GAME_CONTENT_DIR;
#ifdef GAME_FUZZ_REAL_STORE
    config.storePath = StoreFolder() + "/progress.db";
    for (const char* end : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(config.storePath + end);
#else
    config.storePath.clear();  // each input starts from defaults
#endif
    rt::Engine engine(config);
    std::string error;
    if (!engine.LoadSceneList(error) || engine.sceneList().empty()) __builtin_trap();
    const std::string& scene = engine.sceneList()[data[0] % engine.sceneList().size()];
    if (!engine.LoadSceneNow(scene, error)) __builtin_trap();  // the game's own scenes always load
    std::vector<std::string> buttons;
    for (const rt::SceneObject* r : engine.roots()) CollectButtons(r, buttons);

    rt::Json events = rt::Json::array();
    long frame = 0;
    for (size_t i = 1; i + 4 <= size && frame < kMaxFrames; i += 4) {
        frame += data[i] % 16;
        const uint8_t kind = data[i + 1], a = data[i + 2], b = data[i + 3];
        const float x = float(a) * float(engine.screenWidth()) / 255.0f;
        const float y = float(b) * float(engine.screenHeight()) / 255.0f;
        rt::Json e = {{"frame", frame}};
        switch (kind % 7) {
            case 0:
                if (buttons.empty()) continue;
                e["type"] = "tap";
                e["path"] = buttons[(size_t(a) << 8 | b) % buttons.size()];
                break;
            case 1: e.update({{"type", "pointer"}, {"action", kActions[(kind / 7) % 3]}, {"x", x}, {"y", y}}); break;
            case 2:
                e.update({{"type", "touch"},
                          {"finger", (kind / 7) % 4},
                          {"phase", kPhases[(kind / 28) % 5]},
                          {"x", x},
                          {"y", y}});
                break;
            case 3: e.update({{"type", "key"}, {"key", kKeys[a % std::size(kKeys)]}}); break;
            case 4:
                e.update({{"type", "tilt"}, {"x", (float(a) - 128) / 64}, {"y", (float(b) - 128) / 64}, {"z", -1}});
                break;
            case 5:
                e.update(
                    {{"type", "ads"}, {"video", (a & 1) != 0}, {"interstitial", (a & 2) != 0}, {"auto", (a & 4) != 0}});
                break;
            default: e.update({{"type", "ad_result"}, {"result", kResults[a % 3]}}); break;
        }
        events.push_back(e);
    }
    app::Replay replay;
    const rt::Json file = {{"version", 1}, {"dt", kFrameSeconds}, {"events", events}};
    if (!replay.Parse(file.dump(), "fuzz.json", error)) __builtin_trap();  // made well-formed above
    for (long f = 0; f <= frame + 10 && !engine.quitRequested(); ++f) {
        // A tap on an object the scene has since hidden ends the run, as it ends a replay.
        if (!replay.ApplyFrame(engine, f, error)) break;
        engine.RunFrame(kFrameSeconds);
    }
    return 0;
}
