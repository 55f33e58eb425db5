// Two copies of the game on one data directory, as real processes: one plays and saves, the
// other says why it does not and touches nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "Fixture.h"
#include "GameProcess.h"
#include "app/DataDirLock.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

std::string BusyLine(const std::string& dir) {
    return "game: another copy of the game is running on the data directory " + dir + "\n";
}

// Every file of `dir` with its size and content, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadFile(e.path().string());
    return out;
}

// True once another process holds the data directory's lock.
bool LockHeldElsewhere(const std::string& dir) {
    const int fd = ::open((fs::path(dir) / app::DataDirLock::kFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

TEST(TwoCopiesTest, StartedTogetherOnANewDataDirectoryNeitherLosesItsStore) {
    // Each round two copies start at once on a directory that holds nothing yet. Each either
    // plays with a working store, or (the lock taken by the other) says so and ends.
    constexpr int kRounds = 8;
    int played = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        testing_support::TempDir base;
        const std::string dir = base.File("data");
        pid_t pids[2];
        for (int i = 0; i < 2; ++i)
            pids[i] = testing_support::StartGame({"--headless", "--data-dir", dir, "--frames", "20", "--log",
                                                  base.File("log" + std::to_string(i))},
                                                 base.File("err" + std::to_string(i)));
        for (int i = 0; i < 2; ++i) {
            const int status = testing_support::WaitGame(pids[i]);
            const std::string err = ReadFile(base.File("err" + std::to_string(i)));
            const std::string log = ReadFile(base.File("log" + std::to_string(i)));
            EXPECT_EQ(err.find("store:"), std::string::npos) << err;
            if (status == 0) {
                ++played;
                EXPECT_EQ(log.find("store:"), std::string::npos) << log;
            } else {
                EXPECT_EQ(status, 2);
                EXPECT_EQ(err, BusyLine(dir));
                EXPECT_FALSE(fs::exists(base.File("log" + std::to_string(i)))) << "the refused copy opened its log";
            }
        }
    }
    EXPECT_GE(played, kRounds);
}

TEST(TwoCopiesTest, ASecondCopyOnADataDirectoryInUseSaysSoAndTouchesNothing) {
    testing_support::TempDir base;
    const std::string dir = base.File("data");
    // The first copy plays on (paced, so it is still there when the second comes).
    const pid_t first = testing_support::StartGame({"--headless", "--data-dir", dir, "--frames", "100000", "--set",
                                                    "UserCash=100"},
                                                   {}, {"GAME_PACE_MS=1"});
    bool held = false;
    for (int i = 0; i < 1000 && !(held = LockHeldElsewhere(dir)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held) << "the first copy never took its data directory";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its store open and committed
    const auto before = Snapshot(dir);

    // The second copy would buy with the cash it loaded, over the first copy's progress.
    EXPECT_EQ(testing_support::RunGame({"--headless", "--data-dir", dir, "--frames", "5", "--set", "UserCash=999",
                                        "--dump-store", dir + "/second.json", "--log", dir + "/second.log"},
                                       base.File("err")),
              2);
    EXPECT_EQ(ReadFile(base.File("err")), BusyLine(dir));
    EXPECT_EQ(Snapshot(dir), before) << "the second copy changed the data directory";

    // However the first one ends, the kernel frees the directory for the next start.
    ASSERT_EQ(kill(first, SIGKILL), 0);
    EXPECT_EQ(testing_support::WaitGame(first), -1);
    EXPECT_EQ(testing_support::RunGame({"--headless", "--data-dir", dir, "--frames", "1", "--dump-store",
                                        base.File("store.json")},
                                       base.File("err")),
              0)
        << ReadFile(base.File("err"));
    EXPECT_NE(ReadFile(base.File("store.json")).find("\"UserCash\": 100"), std::string::npos) << ReadFile(base.File("store.json"));
}

}  // namespace
