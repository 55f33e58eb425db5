// The runtime around its store and log: when frames commit, what the player is told when
// progress cannot be saved, the log file opened before the store, the bounded log, and the
// programs the runtime starts for links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Fixture.h"
#include "engine/store/FullDiskVfs.h"
#include "engine/ui/Gui.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

// Writes a progress key or a value of the run each frame, as the game's scripts do.
class StoreWriter : public rt::Script {
    RT_COMPONENT(StoreWriter)
public:
    std::string key;
    int everyFrames = 0;  // 0: never
    int frame = 0;
    void Update() override {
        ++frame;
        if (everyFrames > 0 && frame % everyFrames == 0) store().SetFloat(key, float(frame));
    }
};

RT_REGISTER(StoreWriter) {
    c.Field("key", &StoreWriter::key);
    c.Field("everyFrames", &StoreWriter::everyFrames);
}

constexpr const char* kWriterScene = R"({"version": 1, "objects": [
    {"name": "W", "components": [{"type": "StoreWriter", "key": "test-run-value", "everyFrames": 1}]}]})";

const char* const kTestRunValues[] = {"test-run-value"};
[[maybe_unused]] const bool kDeclared = rt::Store::DeclareRunValues(kTestRunValues);

class EngineStoreTest : public testing_support::EngineFixture {
protected:
    // The stored value of `key` as the file has it ("" when it has none).
    std::string OnDisk(const std::string& key) {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(dir_.File("progress.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            const std::string sql = "SELECT value FROM progress WHERE key = '" + key + "'";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return out;
    }
    // How many GUI commands of the last pass show the notice text.
    size_t NoticesShown(const std::string& text) {
        size_t n = 0;
        for (auto& c : engine().Get<rt::Gui>()->commands()) n += c.kind == rt::GuiCommandKind::Box && c.text == text;
        return n;
    }
};

TEST_F(EngineStoreTest, AValueOfTheRunWrittenEveryFrameCommitsOnceASecond) {
    LoadJson(kWriterScene);
    Frame(0.02f);
    EXPECT_EQ(OnDisk("test-run-value"), "");
    Frames(48, 0.02f);  // 0.98 s since the scene's commit
    EXPECT_EQ(OnDisk("test-run-value"), "");
    Frame(0.02f);
    EXPECT_EQ(OnDisk("test-run-value"), "50.0");
    // Progress written in a frame is committed at its end, and the value of the run with it.
    Frames(10, 0.02f);
    store().SetInt("UserCash", 5);
    Frame(0.02f);
    EXPECT_EQ(OnDisk("UserCash"), "5");
    EXPECT_EQ(OnDisk("test-run-value"), "61.0");
}

TEST_F(EngineStoreTest, ProgressThatCannotBeSavedIsToldAtEachStopAndSavedWhenSpaceReturns) {
    rt::FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    MakeEngine();  // its store on the seam
    LoadJson(R"({"version": 1, "objects": [{"name": "Empty"}]})");
    Frame(0.02f);
    EXPECT_EQ(NoticesShown(rt::Engine::storeNotices().trouble), 0u);

    rt::FullDiskVfs::SetFull(true);
    store().SetInt("UserCash", 250);
    Frame(0.02f);
    EXPECT_EQ(store().GetInt("UserCash"), 250);
    EXPECT_EQ(engine().notice(), rt::Engine::storeNotices().trouble);
    Frame(0.02f);
    EXPECT_EQ(NoticesShown(rt::Engine::storeNotices().trouble), 1u);
    EXPECT_EQ(log().Count("store: cannot write '" + dir_.File("progress.db") +
                          "': database or disk is full; progress is kept in memory and saving is tried again"),
              1u);

    // The notice stays for its time on the real clock, then goes.
    RunFor(rt::Engine::kNoticeSeconds - 0.1f, 0.02f);
    EXPECT_EQ(NoticesShown(rt::Engine::storeNotices().trouble), 1u);
    RunFor(0.2f, 0.02f);
    EXPECT_EQ(NoticesShown(rt::Engine::storeNotices().trouble), 0u);
    EXPECT_EQ(OnDisk("UserCash"), "");

    // Space returns: the next try, at most the longest back-off later, saves it.
    rt::FullDiskVfs::SetFull(false);
    RunFor(float(rt::Store::kLastRetrySeconds), 0.02f);
    EXPECT_EQ(OnDisk("UserCash"), "250");
    EXPECT_FALSE(store().MemoryOnly());
    EXPECT_TRUE(log().Contains("store: saving to '" + dir_.File("progress.db") + "' again"));

    // Saving stops again later: the log says so and the player is told again.
    rt::FullDiskVfs::SetFull(true);
    store().SetInt("UserCash", 300);
    Frame(0.02f);
    EXPECT_TRUE(store().MemoryOnly());
    EXPECT_EQ(engine().notice(), rt::Engine::storeNotices().trouble);
    Frame(0.02f);
    EXPECT_EQ(NoticesShown(rt::Engine::storeNotices().trouble), 1u);
}

TEST_F(EngineStoreTest, ADamagedStoreIsToldOnScreenAndReachesTheLogFile) {
    engine_.reset();  // the set-up's engine holds the store open: nobody holds it while it is spoilt
    std::ofstream(dir_.File("progress.db")) << "not a store, but somebody's progress once";  // 41 bytes
    rt::EngineConfig config;
    config.logFile = dir_.File("game.log");
    MakeEngine(config);
    ASSERT_TRUE(engine().logFileOpen());
    EXPECT_EQ(engine().notice(), rt::Engine::storeNotices().setAside);
    const std::string line =
        "error: store: '" + dir_.File("progress.db") +
        "' is not a valid progress store (it is too short to be a database: 41 bytes); moved it aside to '" +
        dir_.File("progress.db.damaged-1") + "' and started from defaults\n";
    EXPECT_EQ(ReadFile(dir_.File("game.log")), line);
}

TEST(LogTest, KeepsTheLastLinesOnly) {
    rt::Log log;
    for (size_t i = 0; i < rt::Log::kMaxLines + 5; ++i) log.Info("line " + std::to_string(i));
    ASSERT_EQ(log.Lines().size(), rt::Log::kMaxLines);
    EXPECT_EQ(log.Lines().front().text, "line 5");
    EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(rt::Log::kMaxLines + 4));
}

TEST(LogTest, RunFilesKeepTheLastFewRunsEachBoundedInSize) {
    testing_support::TempDir dir;
    const std::string path = dir.File("log.txt");
    EXPECT_EQ(rt::Log::EarlierRunFile(path, 2), dir.File("log.2.txt"));
    EXPECT_EQ(rt::Log::EarlierRunFile(dir.File("log"), 1), dir.File("log.1"));
    for (int run = 1; run <= 6; ++run) {
        rt::Log log;
        ASSERT_TRUE(log.OpenRunFile(path, 3, 64));
        log.Info("run " + std::to_string(run));
        if (run == 6)
            for (int i = 0; i < 10; ++i) log.Info("a line of some length, number " + std::to_string(i));
    }
    EXPECT_EQ(ReadFile(dir.File("log.1.txt")), "run 5\n");
    EXPECT_EQ(ReadFile(dir.File("log.2.txt")), "run 4\n");
    EXPECT_EQ(ReadFile(dir.File("log.3.txt")), "run 3\n");
    EXPECT_FALSE(fs::exists(dir.File("log.4.txt")));
    EXPECT_EQ(ReadFile(path),
              "run 6\na line of some length, number 0\n"
              "log: the rest of this run is left out (the file reached 64 bytes)\n");

    // A link planted at the path is moved along, never written through.
    fs::remove(path);
    fs::create_symlink(dir.File("elsewhere.txt"), path);
    rt::Log log;
    ASSERT_TRUE(log.OpenRunFile(path, 3, 64));
    log.Info("run 7");
    EXPECT_FALSE(fs::exists(dir.File("elsewhere.txt")));
    EXPECT_EQ(ReadFile(path), "run 7\n");
}

TEST(LinkTest, TheProgramStartedForALinkIsReapedWhenItEnds) {
    testing_support::TempDir dir;
    // An xdg-open that says who it is and ends at once.
    const std::string pidFile = dir.File("pid");
    {
        std::ofstream script(dir.File("xdg-open"));
        script << "#!/bin/sh\necho $$ > " << pidFile << ".tmp && mv " << pidFile << ".tmp " << pidFile << "\n";
    }
    fs::permissions(dir.File("xdg-open"), fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    rt::EngineConfig config;
    config.headless = false;  // links are opened only with a window
    rt::Engine engine(config);
    engine.OpenURL("https://example.com/game");
    setenv("PATH", oldPath.c_str(), 1);

    auto waitFor = [](auto done) {
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return fs::exists(pidFile); })) << "xdg-open did not run";
    const pid_t pid = pid_t(std::stol(ReadFile(pidFile)));
    // A finished child that nobody waited for stays as a zombie, which kill(pid, 0) still finds.
    EXPECT_TRUE(waitFor([&] { return kill(pid, 0) != 0 && errno == ESRCH; }))
        << "xdg-open " << pid << " was never reaped";
}

}  // namespace
