// Kill test of the progress store: runs the headless game on a replay, kills it with SIGKILL at
// a random moment, and checks that the game itself opens the store cleanly afterwards (no store
// line on its log, its dump one of the committed states), and that the store passes SQLite's
// integrity check and holds exactly one of the states the game committed, no older than the
// last one it reported.
//
//   killtest GAME REPLAY [--runs N] [--seed S] [--scene NAME] [--set KEY=VALUE]...
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Options {
    std::string game, replay, scene;
    std::vector<std::string> sets;
    int runs = 200;
    unsigned seed = 1;
};

pid_t Spawn(const Options& o, std::vector<std::string> args, const fs::path& trace) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string env = "GAME_TRACE_COMMITS=" + trace.string();
    std::string pace = "GAME_PACE_MS=1";  // spreads the run's commits over a quarter of a second
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    if (!trace.empty()) {
        envp.push_back(env.data());
        envp.push_back(pace.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, o.game.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The replay's run on `dir`, traced and paced.
pid_t SpawnRun(const Options& o, const fs::path& dir, const fs::path& trace) {
    std::vector<std::string> args = {o.game, "--headless", "--data-dir", dir.string(), "--replay", o.replay};
    if (!o.scene.empty()) args.insert(args.end(), {"--scene", o.scene});
    for (auto& s : o.sets) args.insert(args.end(), {"--set", s});
    return Spawn(o, args, trace);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opens the store of `dir` with the game itself, as the player's next start would, and gives
// what it loaded; an error text when the game could not start or said anything of its store.
bool GameOpens(const Options& o, const fs::path& dir, Json& loaded, std::string& error) {
    const fs::path dump = dir / "after-kill.json", log = dir / "after-kill.log";
    pid_t pid = Spawn(o,
                      {o.game, "--headless", "--data-dir", dir.string(), "--frames", "0", "--dump-store", dump.string(),
                       "--log", log.string()},
                      {});
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the game did not start on the store: " + Slurp(log);
        return false;
    }
    const std::string said = Slurp(log);
    if (said.find("store:") != std::string::npos) {
        error = "the game's log says of its store: " + said;
        return false;
    }
    loaded = Json::parse(Slurp(dump), nullptr, false);
    if (loaded.is_discarded()) {
        error = "the game's dump is not JSON";
        return false;
    }
    fs::remove(dump);
    fs::remove(log);
    return true;
}

std::vector<Json> ReadTrace(const fs::path& p) {
    std::vector<Json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) break;  // a line cut by the kill
        out.push_back(j);
    }
    return out;
}

// The store's content, or an error text.
bool ReadStore(const fs::path& file, Json& out, std::string& error) {
    out = Json::object();
    if (!fs::exists(file)) return true;  // killed before the first commit
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = "cannot open the store";
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = true;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        std::string r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (r != "ok") {
            error = "integrity check: " + r;
            ok = false;
        }
    }
    sqlite3_finalize(st);
    if (ok && sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string k(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)),
                          size_t(sqlite3_column_bytes(st, 0)));
            if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
                out[k] = sqlite3_column_int(st, 1);
            else
                out[k] = float(sqlite3_column_double(st, 1));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc < 3) {
        std::fprintf(stderr, "usage: killtest GAME REPLAY [--runs N] [--seed S] [--scene NAME] [--set KEY=VALUE]...\n");
        return 2;
    }
    o.game = argv[1];
    o.replay = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--runs")
            o.runs = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            o.seed = unsigned(std::atoi(argv[i + 1]));
        else if (a == "--scene")
            o.scene = argv[i + 1];
        else if (a == "--set")
            o.sets.push_back(argv[i + 1]);
        else {
            std::fprintf(stderr, "killtest: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    fs::path base = fs::temp_directory_path() / ("game-killtest-" + std::to_string(getpid()));
    fs::remove_all(base);
    // The reference run: every state the game commits, in order.
    fs::create_directories(base / "reference");
    auto t0 = std::chrono::steady_clock::now();
    pid_t ref = SpawnRun(o, base / "reference", base / "reference.trace");
    if (ref <= 0) {
        std::fprintf(stderr, "killtest: the reference run did not start (%s)\n", o.game.c_str());
        return 1;
    }
    int status = 0;
    // Watch the trace grow, to aim the kills at the span in which the game commits.
    double firstCommit = -1, lastCommit = 0;
    uintmax_t lastSize = 0;
    while (waitpid(ref, &status, WNOHANG) == 0) {
        std::error_code ec;
        uintmax_t size = fs::file_size(base / "reference.trace", ec);
        double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ec && size != lastSize) {
            if (firstCommit < 0) firstCommit = now;
            lastCommit = now;
            lastSize = size;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (firstCommit < 0) firstCommit = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "killtest: the reference run failed\n");
        return 1;
    }
    std::vector<Json> states = ReadTrace(base / "reference.trace");
    states.insert(states.begin(), Json::object());  // before the first commit
    std::mt19937 rng(o.seed);
    // Most kills land between the first and the last commit; some before and after.
    std::uniform_real_distribution<double> when(firstCommit * 0.7, std::min(total, lastCommit * 1.2 + 0.001));
    int failures = 0, killed = 0, midway = 0, openedByGame = 0;
    size_t checkedValues = 0;
    for (int run = 0; run < o.runs; ++run) {
        fs::path dir = base / ("run" + std::to_string(run));
        fs::create_directories(dir);
        fs::path trace = base / ("run" + std::to_string(run) + ".trace");
        pid_t pid = SpawnRun(o, dir, trace);
        // A run that did not start has no process to kill: kill(-1) would end every process
        // this user may signal.
        if (pid <= 0) {
            std::fprintf(stderr, "killtest: run %d: the game did not start\n", run);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        if (kill(pid, SIGKILL) == 0) ++killed;
        waitpid(pid, &status, 0);
        std::vector<Json> seen = ReadTrace(trace);
        const size_t from = seen.size();  // index in `states` of the last reported state
        // The store must hold one committed state, at least the last one reported.
        auto committedAt = [&](const Json& state) {
            for (size_t i = from; i < states.size(); ++i)
                if (states[i] == state) return i;
            return std::string::npos;
        };
        Json stored, loaded;
        std::string error;
        bool ok = fs::exists(dir / "progress.db") ? GameOpens(o, dir, loaded, error) : true;
        if (ok && fs::exists(dir / "progress.db")) ++openedByGame;
        if (ok && fs::exists(dir / "progress.db") && committedAt(loaded) == std::string::npos) {
            error =
                "the game loaded no committed state at or after commit " + std::to_string(from) + ": " + loaded.dump();
            ok = false;
        }
        if (ok) ok = ReadStore(dir / "progress.db", stored, error);
        size_t at = std::string::npos;
        if (ok) {
            at = committedAt(stored);
            if (at == std::string::npos)
                error = "the store holds no committed state at or after commit " + std::to_string(from);
            checkedValues += stored.size();
            if (at != std::string::npos && at > 0 && at + 1 < states.size()) ++midway;
        }
        if (!error.empty()) {
            ++failures;
            std::fprintf(stderr, "run %d: %s\n  store: %s\n", run, error.c_str(), stored.dump().c_str());
        }
        fs::remove_all(dir);
        fs::remove(trace);
    }
    fs::remove_all(base);
    std::printf(
        "killtest: %d runs, %d killed, %d of them between the first and the last commit, %zu committed states "
        "in the reference, %d stores opened cleanly by the game, %zu stored values checked, %d failures\n",
        o.runs, killed, midway, states.size() - 1, openedByGame, checkedValues, failures);
    return failures == 0 ? 0 : 1;
}
