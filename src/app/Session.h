#pragma once
// One run of the program: the engine, its data directory, the first scene, the replay and the
// captures, and what is written at the end.
#include <memory>
#include <string>

#include "app/App.h"
#include "app/DataDirLock.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace app {

class HeadlessGpu;
class Replay;
class Window;

class Session {
public:
    explicit Session(Options options);
    ~Session();
    // Prepares everything before the first frame; a fault gives a one-line error.
    bool Open(std::string& error);
    // After a failed Open: another copy of the game has the data directory.
    bool dataDirBusy() const { return dataDirBusy_; }
    bool dataDirUnlockable() const { return dataDirUnlockable_; }
    // Runs the frames; returns the exit status.
    int Play(std::string& error);
    rt::Engine& engine() { return *engine_; }

    // The window front end a frame at a time, for a host that owns the loop (the web page):
    // OpenWindow once, then WindowFrame until it returns false, then Finish. Play does the same.
    bool OpenWindow(std::string& error);
    // Runs one frame; false once the game is over (closed, quit, the frames done or a fault,
    // with `status` set).
    bool WindowFrame(int& status, std::string& error);
    // Commits the store and, after a clean run (`status` 0), writes the dumps; returns the exit
    // status.
    int Finish(int status, std::string& error);
    Window* window() { return window_.get(); }
    // Every window frame takes this much time instead of the real time (0: real time).
    void SetFixedFrameTime(float seconds) { fixedFrameTime_ = seconds; }

private:
    // Commits the store; values still pending at the end fail a headless run, with their count.
    int FinishStore(int status, std::string& error);
    bool ApplySets(std::string& error);
    bool WriteDumps(std::string& error);
    long ReplayFrames() const;
    int PlayHeadless(std::string& error);
    int PlayWindow(std::string& error);
    bool TakeCaptures(long frame, std::string& error);
    bool CapturesTaken(long framesRun, std::string& error) const;

    Options options_;
    std::string dataDir_;
    DataDirLock lock_;
    bool dataDirBusy_ = false;
    bool dataDirUnlockable_ = false;
    std::unique_ptr<rt::Engine> engine_;
    std::unique_ptr<Replay> replay_;
    std::unique_ptr<HeadlessGpu> gpu_;
    std::unique_ptr<Window> window_;
    long windowFrame_ = 0;
    float fixedFrameTime_ = 0;
    struct Capture {
        long frame;
        std::string file;
        bool taken = false;
    };
    std::vector<Capture> captures_;
};

}  // namespace app
