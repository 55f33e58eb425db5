// The program as a process: work it cannot do gives a one-line error and a non-zero status,
// never a success without the result.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixture.h"
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // after --headless --data-dir DIR; "@" stands for DIR
    int status;
    std::string line;  // stderr, whole; "@" stands for DIR
};

std::string Expand(std::string s, const std::string& dir) {
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + dir.size())) s.replace(at, 1, dir);
    return s;
}

TEST(CommandLineTest, WorkThatCannotBeDoneIsAnErrorNotASuccess) {
    const Refusal cases[] = {
        {"a capture after the last frame",
         {"--frames", "5", "--capture", "9:late.png"},
         1,
         "game: --capture 9:late.png: the run ended after 5 frames, before frame 9\n"},
        {"a replay frame beyond any count",
         {"--replay", "@/huge.json"},
         2,
         "game: @/huge.json: event 0: \"frame\" is beyond the last frame a replay may have, 1000000000\n"},
        {"an empty scene name", {"--scene", ""}, 2, "game: --scene: expected a name, got an empty text\n"},
        {"an empty replay name", {"--replay", ""}, 2, "game: --replay: expected a name, got an empty text\n"},
        {"a frame time that is not a number",
         {"--dt", "nan"},
         2,
         "game: --dt: expected seconds from 0.0001 to 1, got nan\n"},
        {"a replay that never ends",
         {"--replay", "/dev/zero"},
         2,
         "game: /dev/zero: larger than a replay may be (64 MiB)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        std::ofstream(dir.File("huge.json"))
            << R"({"version": 1, "dt": 0.02, "events": [{"frame": 9223372036854775807, "type": "key", "key": "Escape"}]})";
        std::vector<std::string> args = {"--headless", "--data-dir", dir.path()};
        for (auto& a : c.args) args.push_back(Expand(a, dir.path()));
        EXPECT_EQ(testing_support::RunGame(args, dir.File("err.txt")), c.status);
        EXPECT_EQ(ReadFile(dir.File("err.txt")), Expand(c.line, dir.path()));
        EXPECT_FALSE(fs::exists(dir.File("late.png")));
    }
}

TEST(CommandLineTest, DumpOfAKeyThatIsNotUtf8IsValidJson) {
    testing_support::TempDir dir;
    const std::string out = dir.File("store.json");
    ASSERT_EQ(testing_support::RunGame({"--headless", "--data-dir", dir.path(), "--frames", "0", "--set",
                                        "\xff\xfe-key=5", "--dump-store", out}),
              0);
    nlohmann::json j = nlohmann::json::parse(ReadFile(out), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << ReadFile(out);
    ASSERT_TRUE(j.contains("\xef\xbf\xbd\xef\xbf\xbd-key")) << j.dump();  // each bad byte as U+FFFD
    EXPECT_EQ(j["\xef\xbf\xbd\xef\xbf\xbd-key"], 5);
}

// Files the game writes are checked through their close: on a full disk (/dev/full, or a file
// size limit standing for a disk that fills mid-file) the run fails with one line and leaves
// no partial file behind.
TEST(CommandLineTest, AFileThatCannotBeWrittenWholeFailsTheRunAndIsRemoved) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after --headless --data-dir DIR; "@" stands for DIR
        rlim_t fileSizeLimit;           // RLIM_INFINITY: none
        std::string line;               // the last line on stderr; "@" stands for DIR
        const char* leftOut;            // a file that must not be there afterwards
    };
    const Case cases[] = {
        {"a store dump to a full disk",
         {"--frames", "1", "--dump-store", "/dev/full"},
         RLIM_INFINITY,
         "game: cannot write /dev/full: No space left on device",
         nullptr},
        // The renderer's choice is the first line a headless run logs.
        {"a log to a full disk",
         {"--frames", "1", "--renderer", "gl", "--log", "/dev/full"},
         RLIM_INFINITY,
         "game: cannot write the log file /dev/full",
         nullptr},
        {"a capture that fills the disk",
         {"--frames", "2", "--width", "800", "--height", "600", "--capture", "1:@/shot.png"},
         64 * 1024,
         "game: cannot write the capture @/shot.png",
         "shot.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        std::vector<std::string> args = {"--headless", "--data-dir", dir.path()};
        for (auto& a : c.args) args.push_back(Expand(a, dir.path()));
        // The limit and an ignored SIGXFSZ pass to the game; this process writes nothing meanwhile.
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = c.fileSizeLimit;
        auto oldXfsz = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        const pid_t pid = testing_support::StartGame(args, dir.File("err.txt"));
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, oldXfsz);
        EXPECT_EQ(testing_support::WaitGame(pid), 1);
        std::string err = ReadFile(dir.File("err.txt"));
        if (!err.empty() && err.back() == '\n') err.pop_back();
        EXPECT_EQ(err.substr(err.rfind('\n') + 1), Expand(c.line, dir.path())) << err;
        if (c.leftOut) {
            EXPECT_FALSE(fs::exists(dir.File(c.leftOut)));
        }
        EXPECT_TRUE(fs::exists("/dev/full"));
    }
}

// The game's content with its font cut short, the rest linked to the real files.
void ContentWithCutFont(const testing_support::TempDir& dir, size_t fontBytes) {
    const fs::path real = TEST_CONTENT_DIR;
    const fs::path content = dir.File("content");
    fs::create_directories(content / "fonts");
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "fonts") fs::create_symlink(entry.path(), content / entry.path().filename());
    const std::string font = ReadFile((real / "fonts" / "DejaVuSans.ttf").string());
    std::ofstream(content / "fonts" / "DejaVuSans.ttf", std::ios::binary) << font.substr(0, fontBytes);
}

TEST(CommandLineTest, ACutFontIsRefusedWithOneLineAndTheGameDrawsOn) {
    for (size_t bytes : {size_t(1000), size_t(50000), size_t(400000)}) {
        SCOPED_TRACE(bytes);
        testing_support::TempDir dir;
        ContentWithCutFont(dir, bytes);
        EXPECT_EQ(
            testing_support::RunGame({"--headless", "--data-dir", dir.path(), "--content-dir", dir.File("content"),
                                      "--frames", "2", "--capture", "1:" + dir.File("shot.png")},
                                     dir.File("err.txt")),
            0);
        const std::string err = ReadFile(dir.File("err.txt"));
        EXPECT_NE(err.find("font " + dir.File("content") + "/fonts/DejaVuSans.ttf refused (not a usable font: "),
                  std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_GT(fs::file_size(dir.File("shot.png")), 0u);
    }
}

// A window (SDL's dummy video driver, so no display is needed) asked to end by a signal closes
// through its close path: its store shut cleanly with the run's values, status 0.
TEST(CommandLineTest, TheWindowClosesOnSigtermAndSighupAsOnItsCloseButton) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        testing_support::TempDir dir;
        const pid_t pid = testing_support::StartGame(
            {"--data-dir", dir.path(), "--renderer", "software", "--frames", "1000000", "--set", "UserCash=1622"},
            dir.File("err.txt"), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        ASSERT_GT(pid, 0);
        // Running once its log says the first scene is drawn in software.
        for (int i = 0; i < 500 && ReadFile(dir.File("log.txt")).find("drawing in software") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(pid, sig), 0);
        auto ended = [pid] {
            siginfo_t info{};
            return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        };
        for (int i = 0; i < 1000 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended()) kill(pid, SIGKILL);  // it did not close: fail rather than hang
        EXPECT_EQ(testing_support::WaitGame(pid), 0) << ReadFile(dir.File("err.txt"));
        EXPECT_FALSE(fs::exists(dir.File("progress.db-wal"))) << "the store was not closed";
        const std::string dump = dir.File("store.json");
        ASSERT_EQ(
            testing_support::RunGame({"--headless", "--data-dir", dir.path(), "--frames", "0", "--dump-store", dump}),
            0);
        EXPECT_NE(ReadFile(dump).find("\"UserCash\": 1622"), std::string::npos) << ReadFile(dump);
    }
}

}  // namespace
