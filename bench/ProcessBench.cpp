// The game as a whole headless process: the time from start to the end of the first frame of
// each scene, and each level's finishing replay run with the progress store on disk, as a
// multiple of the game time it plays.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchScenes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `program` with `args`, its output thrown away; false when it cannot be run or fails.
bool Run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
bool RunGame(const std::vector<std::string>& args) { return Run(GAME_PROGRAM, args); }

// A fresh data directory for each run, so every run starts with no progress.
struct DataDir {
    fs::path path;
    DataDir() {
        path = fs::temp_directory_path() / ("game-bench-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataDir() { fs::remove_all(path); }
    void Empty() const {
        for (auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
    }
};

// Start-up to the end of the first frame. With `freshStore` every run starts from an empty data
// directory (the store is made); otherwise the store an earlier run left is opened.
void BM_StartUp(benchmark::State& state, std::string scene, bool freshStore) {
    DataDir dir;
    const std::vector<std::string> args{"--headless", "--scene",        scene, "--frames", "1",
                                        "--data-dir", dir.path.string()};
    if (!freshStore && !RunGame(args)) return state.SkipWithError("the game did not run");
    for (auto _ : state) {
        if (freshStore) {
            state.PauseTiming();
            dir.Empty();
            state.ResumeTiming();
        }
        if (!RunGame(args)) {
            state.SkipWithError("the game did not run");
            break;
        }
    }
}

// The floor: a static program that does nothing, started and waited for the same way.
void BM_StartUpFloor(benchmark::State& state) {
    for (auto _ : state)
        if (!Run(FLOOR_PROGRAM, {})) {
            state.SkipWithError("the empty program did not run");
            break;
        }
}

// Items processed: seconds of game time, so items per second is the multiple of real time.
void BM_WholeReplay(benchmark::State& state, std::string file) {
    std::ifstream in(file);
    nlohmann::json replay = nlohmann::json::parse(in, nullptr, false);
    double seconds = replay.is_object() ? replay.value("dt", 0.0) * replay.value("frames", 0.0) : 0.0;
    if (seconds <= 0) {
        state.SkipWithError("the replay gives no frames");
        return;
    }
    // As the replay test runs it: the scene, seed and stored values the replay gives.
    std::vector<std::string> args{"--headless", "--replay", file};
    if (replay.contains("scene")) args.insert(args.end(), {"--scene", replay["scene"].get<std::string>()});
    if (replay.contains("seed")) args.insert(args.end(), {"--seed", std::to_string(replay["seed"].get<long>())});
    if (replay.contains("set"))
        for (auto& [k, v] : replay["set"].items()) args.insert(args.end(), {"--set", k + "=" + v.dump()});
    DataDir dir;
    args.insert(args.end(), {"--data-dir", dir.path.string()});
    for (auto _ : state) {
        state.PauseTiming();
        dir.Empty();
        state.ResumeTiming();
        if (!RunGame(args)) {
            state.SkipWithError("the game did not run");
            break;
        }
    }
    state.counters["game_seconds"] = seconds;
    state.counters["times_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_StartUp/Floor", BM_StartUpFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    for (const std::string& s : SceneNames())
        for (bool fresh : {false, true})
            benchmark::RegisterBenchmark(("BM_StartUp/" + s + (fresh ? "/store:fresh" : "/store:existing")).c_str(),
                                         BM_StartUp, s, fresh)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(10);
    std::vector<std::string> replays;
    for (auto& entry : fs::directory_iterator(std::string(GAME_SOURCE_DIR) + "/tests/e2e")) {
        std::string name = entry.path().filename().string();
        if (name.ends_with("_Finish.json") || (name.starts_with("drive_level") && name.ends_with("_complete.json")))
            replays.push_back(entry.path().string());
    }
    std::sort(replays.begin(), replays.end());
    for (const std::string& r : replays)
        benchmark::RegisterBenchmark(("BM_WholeReplay/" + fs::path(r).stem().string()).c_str(), BM_WholeReplay, r)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    return true;
}();

}  // namespace
