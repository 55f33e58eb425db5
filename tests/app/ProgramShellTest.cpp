// The program as a player starts it from a shell: in a folder of their own, over SSH with no
// display, with a log file. Each run is a real process started through the shell, so its
// current folder and its environment are the player's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Fixture.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

// Runs `GAME arguments` from the folder `cwd` with `env` in front (an env(1) argument list);
// stdout goes to cwd/out.txt and stderr to cwd/err.txt. Returns the exit status.
int RunIn(const std::string& cwd, const std::string& env, const std::string& arguments) {
    const std::string command =
        "cd '" + cwd + "' && env " + env + " '" + GAME_BINARY + "' " + arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a display the window refuses at once, in one line, rather than falling back to a
// driver that draws nowhere and running unseen; a player who asks for such a driver gets it.
TEST(ProgramShellTest, NoDisplayRefusesTheWindowUnlessADriverIsAsked) {
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    struct Case {
        const char* name;
        std::string env;
        int status;
        std::string err;
    } cases[] = {
        {"no display", noDisplay, 1, "game: no display: use --headless\n"},
        {"the offscreen driver asked for", noDisplay + " SDL_VIDEODRIVER=offscreen", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        // Wayland's client library complains on stderr without a runtime folder.
        EXPECT_EQ(RunIn(dir.path(), c.env + " XDG_RUNTIME_DIR=" + dir.path(), "--data-dir data --frames 3"), c.status);
        EXPECT_EQ(ReadFile(dir.File("err.txt")), c.err);
    }
}

// Every relative path on the command line is from the current folder: the data folder, the
// content folder, the replay read, and the capture, dumps and log written.
TEST(ProgramShellTest, RelativePathsAreFromTheCurrentFolder) {
    testing_support::TempDir dir;
    fs::create_directory_symlink(TEST_CONTENT_DIR, dir.File("content"));
    std::ofstream(dir.File("replay.json")) << R"({"version": 1, "dt": 0.02, "scene": "MainMenu", "events": []})";
    ASSERT_EQ(RunIn(dir.path(), "",
                    "--headless --data-dir data --content-dir content --replay replay.json --frames 3"
                    " --capture 2:shot.png --dump-store store.json --dump-scene scene.json --log log.txt"),
              0)
        << ReadFile(dir.File("err.txt"));
    for (const char* made : {"data/progress.db", "shot.png", "store.json", "scene.json", "log.txt"})
        EXPECT_TRUE(fs::is_regular_file(dir.File(made))) << made;
    EXPECT_FALSE(fs::exists(dir.File("data/shot.png")));
    EXPECT_NE(ReadFile(dir.File("scene.json")).find("\"scene\": \"MainMenu\""), std::string::npos);
}

// With --log the log file gets every line and the terminal only warnings and errors: a damaged
// store's error reaches both, the objective dialog's debug line only the file.
TEST(ProgramShellTest, WithALogFileTheTerminalShowsWarningsAndErrorsOnly) {
    testing_support::TempDir dir;
    fs::create_directory(dir.File("data"));
    std::ofstream(dir.File("data/progress.db")) << "not a database, written over by a crash";
    ASSERT_EQ(RunIn(dir.path(), "", "--headless --data-dir data --scene Level1 --frames 5 --log log.txt"), 0);
    const std::string terminal = ReadFile(dir.File("out.txt")) + ReadFile(dir.File("err.txt"));
    const std::string log = ReadFile(dir.File("log.txt"));
    EXPECT_NE(log.find("here in objective"), std::string::npos) << log;
    EXPECT_EQ(terminal.find("here in objective"), std::string::npos) << terminal;
    EXPECT_NE(log.find("is not a valid progress store"), std::string::npos) << log;
    EXPECT_NE(terminal.find("is not a valid progress store"), std::string::npos) << terminal;
}

}  // namespace
