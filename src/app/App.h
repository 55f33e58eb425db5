#pragma once
// The program: command line, headless or window front end.
#include <string>
#include <utility>
#include <vector>

namespace app {

// The window's title, and the title of the program's message boxes.
inline constexpr const char* kGameTitle = "Lane Runner";

struct Options {
    bool headless = false;
    bool listScenes = false;
    std::string scene;
    std::string dataDir;
    std::string contentDir;  // empty: found beside the program
    int frames = -1;         // -1: run until quit (window) or 600 frames (headless)
    float dt = 1.0f / 60.0f;
    std::vector<std::string> sets;
    std::string replay;
    std::string dumpStore;
    std::string dumpScene;
    std::string logFile;
    std::vector<std::string> captures;  // FRAME:FILE.png
    int width = 960;
    int height = 540;
    unsigned long long seed = 12345;
    // "gl" or "software"; empty: the GPU in the window (software when no GL context can be
    // made), the software rasterizer headless.
    std::string renderer;
    bool fullscreen = false;
    bool windowed = false;
    bool frameTimes = false;  // the window shows its frame times and draw calls (F3 toggles)
};

// Parses the command line; on a fault returns false with a one-line message. `helpShown` is set
// when the help or the version was printed and there is nothing left to do.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error, bool& helpShown);

// "lane-runner 1.0.0": the program's name and the version of the build.
std::string VersionLine();

// The XDG data directory of the game ($XDG_DATA_HOME or ~/.local/share, then the game's name).
std::string DefaultDataDir();

// Runs the program; returns the exit status.
int Run(const Options& options);

}  // namespace app
