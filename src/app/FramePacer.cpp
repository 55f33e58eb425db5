/*
 * Sleeps out the rest of a frame when vsync is not holding the loop back, and keeps a ring of
 * recent frame times for a text readout.
 */
#include "app/FramePacer.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace app {

double FramePacer::WaitAfter(Clock::time_point frameBegan, Clock::time_point now) {
    double took = std::chrono::duration<double>(now - frameBegan).count();
    // A frame between the two bounds leaves the count as it was, neither adding to it nor clearing
    // it.
    if (took < displayPeriod_ * kFastShare) {
        if (fastFrames_ < kFastFramesForNoVsync) ++fastFrames_;
    } else if (took >= displayPeriod_ * 0.9) {
        fastFrames_ = 0;  // a frame that took its period: the display waits for us again (or we are slow)
    }
    if (vsyncInEffect()) return 0;
    double rest = 1.0 / kFallbackHz - took;
    return rest > 0 ? rest : 0;
}

void FramePacer::Pace(Clock::time_point frameBegan) {
    double wait = WaitAfter(frameBegan, Clock::now());
    // The wake-up moment is counted from the frame's start, so time spent since the clock was read
    // does not lengthen the frame.
    if (wait > 0)
        std::this_thread::sleep_until(
            frameBegan + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFallbackHz)));
}

void FrameTimes::Add(double seconds) {
    seconds_[next_] = seconds;
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
}

void FrameTimes::Write(char* out, size_t size, int drawCalls, bool vsync) const {
    double sum = 0, low = 0, high = 0;
    // Until the ring wraps, slots 0 to count_ - 1 are the filled ones; afterwards all are, in an
    // order that does not matter here.
    for (int i = 0; i < count_; ++i) {
        sum += seconds_[i];
        // Seeded from the first sample, as a start at 0 would stay the minimum.
        low = i == 0 ? seconds_[i] : std::min(low, seconds_[i]);
        high = std::max(high, seconds_[i]);
    }
    double mean = count_ > 0 ? sum / count_ : 0;
    char calls[32] = "drawn in software";  // the software device makes no draw calls
    if (drawCalls >= 0) std::snprintf(calls, sizeof calls, "%d draw calls", drawCalls);
    std::snprintf(out, size, "frame %.1f ms (%.1f - %.1f)  %.0f fps\n%s  %s", mean * 1000, low * 1000, high * 1000,
                  mean > 0 ? 1 / mean : 0.0, calls, vsync ? "vsync" : "paced to 60 fps");
}

}  // namespace app
