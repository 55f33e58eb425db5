// Two copies of the game on one data directory, as real processes: one plays and saves, the
// other says why it does not and touches nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
            pids[i] = testing_support::StartGame(
                {"--headless", "--data-dir", dir, "--frames", "20", "--log", base.File("log" + std::to_string(i))},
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
    const pid_t first = testing_support::StartGame(
        {"--headless", "--data-dir", dir, "--frames", "100000", "--set", "UserCash=100"}, {}, {"GAME_PACE_MS=1"});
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
    EXPECT_EQ(testing_support::RunGame(
                  {"--headless", "--data-dir", dir, "--frames", "1", "--dump-store", base.File("store.json")},
                  base.File("err")),
              0)
        << ReadFile(base.File("err"));
    EXPECT_NE(ReadFile(base.File("store.json")).find("\"UserCash\": 100"), std::string::npos)
        << ReadFile(base.File("store.json"));
}

// The game run as the unprivileged "nobody" when this runs as root (so a file of root's is
// another user's), else as this user; its exit status as RunGame gives it.
int RunGameAsNobody(const std::vector<std::string>& args, const std::string& errFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (err >= 0) dup2(err, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        if (getuid() == 0) {
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
        }
        std::vector<char*> argv = {const_cast<char*>(GAME_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(GAME_BINARY, argv.data());
        _exit(78);
    }
    return testing_support::WaitGame(pid);
}

// A lock file the game cannot open for writing still keeps a second copy off: a directory and
// another user's file are locked read-only; a link is never followed, and where no lock can be
// had on a directory the game could write in, it refuses to play.
TEST(TwoCopiesTest, AnOddLockFileStillKeepsASecondCopyOff) {
    struct Case {
        const char* name;
        void (*make)(const std::string& lock, const std::string& outside);
        bool lockable;  // else refused whether held or not
    };
    const Case cases[] = {
        {"a directory", [](const std::string& lock, const std::string&) { fs::create_directory(lock); }, true},
        {"another user's file",
         [](const std::string& lock, const std::string&) {
             std::ofstream(lock).put('\n');
             fs::permissions(
                 lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
         },
         true},
        {"a link to a file",
         [](const std::string& lock, const std::string& outside) {
             std::ofstream(outside).put('\n');
             fs::create_symlink(outside, lock);
         },
         false},
        {"a dangling link",
         [](const std::string& lock, const std::string& outside) { fs::create_symlink(outside, lock); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir base;
        fs::permissions(base.path(), fs::perms::all);
        const std::string dir = base.File("data");
        fs::create_directory(dir);
        fs::permissions(dir, fs::perms::all);
        const std::string lock = dir + "/" + app::DataDirLock::kFileName;
        c.make(lock, base.File("outside"));
        const std::vector<std::string> args = {"--headless", "--data-dir", dir, "--frames", "2"};
        if (c.lockable) {
            // A copy already running holds the lock: this one is refused as any second copy.
            const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            EXPECT_EQ(RunGameAsNobody(args, base.File("err")), 2);
            EXPECT_EQ(ReadFile(base.File("err")), BusyLine(dir));
            ::close(held);
            EXPECT_EQ(RunGameAsNobody(args, base.File("err")), 0) << ReadFile(base.File("err"));
            EXPECT_EQ(ReadFile(base.File("err")).find("lock"), std::string::npos) << ReadFile(base.File("err"));
        } else {
            EXPECT_EQ(RunGameAsNobody(args, base.File("err")), 2);
            EXPECT_EQ(ReadFile(base.File("err")), "game: cannot lock " + lock +
                                                      ": it is a link; the game does not play where it cannot keep a "
                                                      "second copy off\n");
            EXPECT_FALSE(fs::exists(dir + "/progress.db"));
        }
    }
}

}  // namespace
