#include "app/App.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>
#include "app/Replay.h"
#include "app/Sdl.h"
#include "app/Session.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// Builds with a leak or thread checker take the whole program down at its end: the checker runs
// at exit and is to see every object freed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTeardownAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kTeardownAtExit = true;
#else
constexpr bool kTeardownAtExit = false;
#endif
#else
constexpr bool kTeardownAtExit = false;
#endif

// Ends a headless run's process once its frames are played and everything is written (the
// dumps, the log finished): the store's last commit and its close, the output flushed, and
// nothing more. Taking the scene, the subsystems and the heap apart one object at a time, and
// the program's exit handlers, would only cost time (about a third of a millisecond for a
// level); the data directory's lock goes with the process, after the store is closed.
[[noreturn]] void EndAtOnce(Session& session, int status) {
    session.engine().CloseStore();
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

constexpr float kMinDt = Replay::kMinFrameTime;  // seconds of a headless frame, as a replay's
constexpr float kMaxDt = Replay::kMaxFrameTime;
}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error, bool& helpShown) {
    helpShown = false;
    CLI::App cli{"The game. Without --headless it opens in a window."};
    cli.add_flag("--headless", o.headless, "run without a window");
    cli.add_flag("--list-scenes", o.listScenes, "print the build's scene list and exit");
    // Options naming something: given, they must name it (an empty text is no name).
    std::vector<CLI::Option*> named;
    named.push_back(cli.add_option("--scene", o.scene, "scene to open first"));
    named.push_back(cli.add_option("--data-dir", o.dataDir, "directory of the progress store and captures"));
    named.push_back(cli.add_option("--content-dir", o.contentDir,
                                   "directory of the game's content (default: found beside the program)"));
    cli.add_option("--frames", o.frames, "number of frames to run")->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", o.dt, "seconds of real time per frame (headless)")
        ->check(CLI::Range(double(kMinDt), double(kMaxDt)));
    cli.add_option("--set", o.sets, "store KEY=VALUE before the first frame")->take_all();
    named.push_back(cli.add_option("--replay", o.replay, "replay file to play back"));
    named.push_back(cli.add_option("--dump-store", o.dumpStore, "write every stored key as JSON at the end"));
    named.push_back(cli.add_option("--dump-scene", o.dumpScene, "write the open scene's tree as JSON at the end"));
    named.push_back(cli.add_option("--log", o.logFile, "write the debug log to this file"));
    cli.add_option("--capture", o.captures, "FRAME:FILE.png screen capture")->take_all();
    cli.add_option("--width", o.width, "screen width in pixels")->check(CLI::Range(16, 8192));
    cli.add_option("--height", o.height, "screen height in pixels")->check(CLI::Range(16, 8192));
    cli.add_option("--seed", o.seed, "seed of the random source");
    cli.add_option("--renderer", o.renderer, "gl (the window's default) or software (the headless default)")
        ->check(CLI::IsMember({"gl", "software"}));
    cli.add_flag("--fullscreen", o.fullscreen, "open the window full screen");
    cli.add_flag("--windowed", o.windowed, "open in a window (the default)");
    cli.add_flag("--frame-times", o.frameTimes, "show frame times and draw calls over the window (F3 toggles)");
    cli.set_version_flag("--version", VersionLine(), "print the version and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        helpShown = true;
        return true;
    } catch (const CLI::CallForVersion&) {
        std::cout << VersionLine() << "\n";
        helpShown = true;
        return true;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    for (const CLI::Option* opt : named)
        for (const std::string& given : opt->results())
            if (given.empty()) {
                error = opt->get_name() + ": expected a name, got an empty text";
                return false;
            }
    // NaN passes any range check, as every comparison with it is false.
    if (!(o.dt >= kMinDt && o.dt <= kMaxDt)) {
        error = "--dt: expected seconds from 0.0001 to 1, got " + cli.get_option("--dt")->as<std::string>();
        return false;
    }
    if (o.fullscreen && o.windowed) {
        error = "--fullscreen and --windowed exclude each other";
        return false;
    }
    return true;
}

std::string VersionLine() { return std::string(GAME_NAME) + " " + GAME_VERSION; }

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / GAME_NAME).string();
}

int Run(const Options& options) {
    Session session(options);
    std::string error;
    if (!session.Open(error)) {
        std::cerr << "game: " << error << "\n";
        // A player who started the game twice sees why the second one does not open.
        if ((session.dataDirBusy() || session.dataDirUnlockable()) && !options.headless) {
            const std::string text = session.dataDirBusy()
                                         ? "The game is already running (its data directory is " +
                                               (options.dataDir.empty() ? DefaultDataDir() : options.dataDir) + ")."
                                         : "The game cannot start: " + error + ".";
            if (std::string why; LoadSdl(why))
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kGameTitle, text.c_str(), nullptr);
        }
        return 2;
    }
    if (options.listScenes) {
        for (auto& s : session.engine().sceneList()) std::cout << s << "\n";
        return 0;
    }
    int status = session.Play(error);
    if (status != 0) std::cerr << "game: " << error << "\n";
    if (options.headless && !kTeardownAtExit) EndAtOnce(session, status);
    return status;
}

}  // namespace app
