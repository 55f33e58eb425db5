#pragma once
// Keeps the window's frames steady: with vsync in effect the buffer swap waits for the display
// and the pacer does nothing; when the swaps come back much faster than the display's refresh
// (no vsync: a virtual display, a driver that ignores it, the software path without it) the
// pacer sleeps out the rest of a 60 fps frame, so an idle menu does not spin a core.
#include <chrono>

namespace app {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kFallbackHz = 60.0;
    // A swap that returns in less than this share of the display's period did not wait for it.
    static constexpr double kFastShare = 0.5;
    // This many fast frames in a row and vsync counts as not in effect (one slow frame resets it).
    static constexpr int kFastFramesForNoVsync = 20;

    // `displayHz`: the display's refresh rate (0 when unknown: 60).
    explicit FramePacer(double displayHz = 0) { SetDisplayRate(displayHz); }
    void SetDisplayRate(double hz) { displayPeriod_ = 1.0 / (hz > 0 ? hz : kFallbackHz); }

    // Called once a frame is shown, with the time the frame began and the time now: how long to
    // sleep before the next one (0 while vsync paces the frames).
    double WaitAfter(Clock::time_point frameBegan, Clock::time_point now);
    // Sleeps as WaitAfter says.
    void Pace(Clock::time_point frameBegan);

    bool vsyncInEffect() const { return fastFrames_ < kFastFramesForNoVsync; }

private:
    double displayPeriod_ = 1.0 / kFallbackHz;
    int fastFrames_ = 0;
};

// The window's frame times over the last second or so, written as the overlay's text with the
// draw calls of the last frame. Nothing is allocated after construction.
class FrameTimes {
public:
    static constexpr int kFrames = 60;
    void Add(double seconds);
    // "frame 16.7 ms (15.9 - 17.8)  60 fps\n41 draw calls  vsync" into `out`; `drawCalls` < 0:
    // the frame was drawn in software.
    void Write(char* out, size_t size, int drawCalls, bool vsync) const;

private:
    double seconds_[kFrames] = {};
    int count_ = 0, next_ = 0;
};

}  // namespace app
