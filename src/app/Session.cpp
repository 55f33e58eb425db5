#include "app/Session.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/Content.h"
#include "app/HeadlessGpu.h"
#include "app/Replay.h"
#include "app/Sdl.h"
#include "app/Window.h"
#include "engine/base/Files.h"
#include "engine/core/SceneFile.h"
#include "engine/draw/Renderer.h"
#include "level/Keys.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// The window build's debug log in the data directory, with the logs of a few runs before.
constexpr const char* kRunLogName = "log.txt";
constexpr int kRunLogsKept = 4;
constexpr size_t kRunLogMaxBytes = 1 << 20;
}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}
Session::~Session() {
    // The renderer lets go of the GPU before its context goes.
    if (gpu_)
        if (auto* r = engine_->Get<rt::Renderer>()) r->SetDevice(nullptr);
}

bool Session::Open(std::string& error) {
    rt::EngineConfig config;
    if (!FindContentDir(options_.contentDir, config.contentDir, error)) return false;
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    config.headless = options_.headless;
    config.width = options_.width;
    config.height = options_.height;
    config.seed = options_.seed;
    config.echoLog = true;
    config.dataDir = dataDir_;
    std::string lockTrouble;
    if (!options_.listScenes) {
        std::error_code ec;
        fs::create_directories(dataDir_, ec);
        // One game per data directory, before anything in it is opened: a second copy would
        // write over the first one's progress with what it loaded at its start.
        const DataDirLock::Result lock = lock_.Take(dataDir_, lockTrouble);
        if (lock == DataDirLock::Result::Busy) {
            dataDirBusy_ = true;
            error = "another copy of the game is running on the data directory " + dataDir_;
            return false;
        }
        if (lock == DataDirLock::Result::Unlockable) {
            dataDirUnlockable_ = true;
            error = lockTrouble + "; the game does not play where it cannot keep a second copy off";
            return false;
        }
        config.storePath = (fs::path(dataDir_) / "progress.db").string();
    }
    // The log opens before the store, so what the store finds reaches it. In the window the
    // debug log goes to the data directory and the terminal shows warnings and errors only.
    if (!options_.logFile.empty()) {
        config.logFile = options_.logFile;
    } else if (!options_.headless && !options_.listScenes) {
        config.logFile = (fs::path(dataDir_) / kRunLogName).string();
        config.logKeep = kRunLogsKept;
        config.logMaxBytes = kRunLogMaxBytes;
    }
    // With a log file (the window's own, or --log) the terminal shows warnings and errors only.
    if (!options_.headless || !options_.logFile.empty()) config.echoFrom = rt::LogLevel::Warning;
    engine_ = std::make_unique<rt::Engine>(config);
    if (!engine_->logFileOpen()) {
        if (!options_.logFile.empty()) {
            error = "cannot write the log file " + options_.logFile;
            return false;
        }
        engine_->log().Warning("cannot write the log file " + config.logFile);
    }
    if (!lockTrouble.empty()) engine_->log().Warning(lockTrouble + "; nothing keeps a second copy of the game off it");
    if (!engine_->LoadSceneList(error)) return false;
    if (options_.listScenes) return true;
    for (auto& c : options_.captures) {
        size_t colon = c.find(':');
        char* end = nullptr;
        long frame = colon == std::string::npos ? -1 : std::strtol(c.c_str(), &end, 10);
        if (colon == std::string::npos || end != c.c_str() + colon || frame < 0 || colon + 1 >= c.size()) {
            error = "--capture expects FRAME:FILE.png, got \"" + c + "\"";
            return false;
        }
        captures_.push_back({frame, c.substr(colon + 1)});
    }
    if (!options_.replay.empty()) {
        replay_ = std::make_unique<Replay>();
        if (!replay_->Load(options_.replay, error)) return false;
    }
    if (!ApplySets(error)) return false;
    std::string scene = options_.scene;
    if (scene.empty() && replay_) scene = replay_->scene();
    if (scene.empty()) {
        if (engine_->sceneList().empty()) {
            error = "the scene list is empty";
            return false;
        }
        scene = engine_->sceneList().front();
    }
    return engine_->LoadSceneNow(scene, error);
}

// The replay's stored values first, then the command line's (which win where both give a key).
bool Session::ApplySets(std::string& error) {
    if (replay_)
        for (auto& [key, value] : replay_->sets()) {
            if (value.is_number_integer())
                engine_->store().SetInt(key, int32_t(value.get<long long>()));
            else
                engine_->store().SetFloat(key, value.get<float>());
        }
    for (auto& s : options_.sets) {
        size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "--set expects KEY=VALUE, got \"" + s + "\"";
            return false;
        }
        std::string key = s.substr(0, eq), value = s.substr(eq + 1);
        errno = 0;
        char* end = nullptr;
        if (value.find('.') != std::string::npos) {
            float f = std::strtof(value.c_str(), &end);
            if (value.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(f)) {
                error = "--set " + key + ": not a finite number: \"" + value + "\"";
                return false;
            }
            engine_->store().SetFloat(key, f);
        } else {
            long long v = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
                error = "--set " + key + ": not a 32-bit integer: \"" + value + "\"";
                return false;
            }
            engine_->store().SetInt(key, int32_t(v));
        }
    }
    engine_->CommitStore();
    return true;
}

int Session::Play(std::string& error) {
    int status = options_.headless ? PlayHeadless(error) : PlayWindow(error);
    return Finish(status, error);
}

int Session::Finish(int status, std::string& error) {
    status = FinishStore(status, error);
    // The log the user named is checked through its close; one that could not be written whole
    // is removed and the run fails.
    if (!options_.logFile.empty() && !engine_->log().FinishFile()) {
        std::error_code ec;
        if (fs::is_regular_file(options_.logFile, ec)) fs::remove(options_.logFile, ec);
        if (status == 0) error = "cannot write the log file " + options_.logFile;
        return status == 0 ? 1 : status;
    }
    return status;
}

int Session::FinishStore(int status, std::string& error) {
    engine_->CommitStore();
    const int unsaved = engine_->store().Pending();
    if (unsaved > 0) {
        // Progress that never reached the file is no success: said at quit, whatever happened before.
        const std::string line = std::to_string(unsaved) + (unsaved == 1 ? " value" : " values") +
                                 " could not be saved to " + engine_->store().Path();
        engine_->log().Error("store: " + line);
#ifndef __EMSCRIPTEN__
        if (!options_.headless) {
            const std::string text = std::string(keys::kStoreTroubleNotice) + ": " + line + ".";
            if (std::string why; LoadSdl(why))
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, kGameTitle, text.c_str(), nullptr);
        }
#endif
        if (status == 0 && options_.headless) {
            std::string dumpError;
            WriteDumps(dumpError);  // what the run holds is still worth having
            error = line;
            return 1;
        }
    }
    if (status != 0) return status;
    return WriteDumps(error) ? 0 : 1;
}

// A replay runs a second past its last event unless it gives its length.
long Session::ReplayFrames() const {
    if (!replay_) return 0;
    if (replay_->frames() >= 0) return replay_->frames();
    return std::min(Replay::kMaxFrame, replay_->lastFrame() + 1 + long(std::ceil(1.0 / double(replay_->frameTime()))));
}

int Session::PlayHeadless(std::string& error) {
    long frames = options_.frames >= 0 ? options_.frames : 600;
    if (replay_ && options_.frames < 0) frames = ReplayFrames();
    float dt = replay_ && replay_->frameTime() > 0 ? replay_->frameTime() : options_.dt;
    if (options_.renderer == "gl") {
        gpu_ = std::make_unique<HeadlessGpu>();
        std::string why;
        auto* renderer = engine_->Get<rt::Renderer>();
        if (renderer && gpu_->Open(why)) {
            renderer->SetDevice(&gpu_->device());
            engine_->log().Info("drawing with the GPU: " + gpu_->device().Describe());
        } else {
            gpu_.reset();
            engine_->log().Warning("drawing in software: no headless GL (" + why + ")");
        }
    }
    // GAME_PACE_MS: real milliseconds between headless frames, so the kill test can land its
    // kills all along a run rather than after it.
    long paceMs = 0;
    if (const char* pace = std::getenv("GAME_PACE_MS"); pace && *pace) paceMs = std::clamp(std::atol(pace), 0L, 1000L);
    long f = 0;
    for (; f < frames && !engine_->quitRequested(); ++f) {
        if (replay_ && !replay_->ApplyFrame(*engine_, f, error)) return 1;
        engine_->RunFrame(dt);
        if (paceMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
        if (!TakeCaptures(f, error)) return 1;
    }
    return CapturesTaken(f, error) ? 0 : 1;
}

int Session::PlayWindow(std::string& error) {
    if (!OpenWindow(error)) return 1;
    int status = 0;
    while (WindowFrame(status, error)) {}
    window_.reset();
    if (status != 0) return status;
    return CapturesTaken(windowFrame_, error) ? 0 : 1;
}

bool Session::OpenWindow(std::string& error) {
    window_ = std::make_unique<Window>(*engine_, dataDir_);
    windowFrame_ = 0;
    return window_->Open(options_, error);
}

bool Session::WindowFrame(int& status, std::string& error) {
    status = 0;
    const long f = windowFrame_;
    if (options_.frames >= 0 && f >= options_.frames) return false;
    // A replay in the window runs at its own frame time, fed by nothing but its events, as
    // headless; once it is over the player takes over and frames take real time.
    const bool replaying = f < ReplayFrames();
    window_->SetPlayerInput(!replaying);
    float seconds = 0;
    if (!window_->BeginFrame(seconds)) return false;
    if (fixedFrameTime_ > 0) seconds = fixedFrameTime_;
    if (replaying) {
        if (!replay_->ApplyFrame(*engine_, f, error)) {
            status = 1;
            return false;
        }
        seconds = replay_->frameTime() > 0 ? replay_->frameTime() : 0;
    }
    engine_->RunFrame(seconds);
    window_->EndFrame(seconds);
    ++windowFrame_;
    if (!TakeCaptures(f, error)) {
        status = 1;
        return false;
    }
    return !engine_->quitRequested();
}

bool Session::TakeCaptures(long frame, std::string& error) {
    for (auto& c : captures_) {
        if (c.frame != frame) continue;
        // A relative name is from the current folder, as every path on the command line.
        if (!engine_->CaptureTo(c.file, 1)) {
            error = "cannot write the capture " + c.file;
            return false;
        }
        c.taken = true;
    }
    return true;
}

bool Session::CapturesTaken(long framesRun, std::string& error) const {
    for (auto& c : captures_) {
        if (c.taken) continue;
        error = "--capture " + std::to_string(c.frame) + ":" + c.file + ": the run ended after " +
                std::to_string(framesRun) + (framesRun == 1 ? " frame" : " frames") + ", before frame " +
                std::to_string(c.frame);
        return false;
    }
    return true;
}

bool Session::WriteDumps(std::string& error) {
    const std::pair<const std::string*, std::string> dumps[] = {
        {&options_.dumpStore, options_.dumpStore.empty() ? "" : rt::DumpStore(engine_->store(), 2) + "\n"},
        {&options_.dumpScene, options_.dumpScene.empty() ? "" : rt::DumpScene(*engine_).dump(2) + "\n"},
    };
    for (const auto& [path, text] : dumps) {
        if (path->empty()) continue;
        if (!rt::WriteWholeFile(*path, text)) {
            error = "cannot write " + *path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace app
