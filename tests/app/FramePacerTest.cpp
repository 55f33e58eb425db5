// The window's frame pacing and its figures overlay, on a clock stepped by hand.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::FramePacer;
using Ms = std::chrono::duration<double, std::milli>;

// One frame that took `ms` to draw and show; the wait the pacer asks for, in ms.
double Frame(FramePacer& p, double ms) {
    FramePacer::Clock::time_point began{};
    return p.WaitAfter(began, began + std::chrono::duration_cast<FramePacer::Clock::duration>(Ms(ms))) * 1000;
}

TEST(FramePacer, SleepsOutA60FpsFrameOnlyOnceSwapsStopWaitingForTheDisplay) {
    FramePacer p(60);
    // Swaps that wait for a 60 Hz display: never a wait.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Frame(p, 16.6), 0.0);
    EXPECT_TRUE(p.vsyncInEffect());
    // Fast swaps: vsync is not in effect after kFastFramesForNoVsync of them in a row.
    for (int i = 1; i < FramePacer::kFastFramesForNoVsync; ++i) EXPECT_EQ(Frame(p, 2), 0.0) << i;
    EXPECT_NEAR(Frame(p, 2), 1000.0 / 60 - 2, 1e-6);
    EXPECT_FALSE(p.vsyncInEffect());
    EXPECT_NEAR(Frame(p, 10), 1000.0 / 60 - 10, 1e-6);  // a middling frame keeps the pacing
    EXPECT_EQ(Frame(p, 25), 0.0);                       // a slow frame: no wait, and vsync is trusted again
    EXPECT_TRUE(p.vsyncInEffect());
}

TEST(FramePacer, AFastDisplayIsNotMistakenForMissingVsync) {
    FramePacer p(144);  // a 6.9 ms period
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Frame(p, 6.9), 0.0);
    EXPECT_TRUE(p.vsyncInEffect());
    FramePacer unknown(0);  // no rate reported: taken as 60 Hz
    for (int i = 0; i < 100; ++i) Frame(unknown, 6.9);
    EXPECT_FALSE(unknown.vsyncInEffect());
}

TEST(FrameTimes, TheOverlayTextGivesMeanRangeRateAndDrawCalls) {
    app::FrameTimes t;
    char text[160];
    t.Write(text, sizeof text, 0, true);
    EXPECT_EQ(std::string(text), "frame 0.0 ms (0.0 - 0.0)  0 fps\n0 draw calls  vsync");
    for (double s : {0.015, 0.02, 0.025}) t.Add(s);
    t.Write(text, sizeof text, 41, false);
    EXPECT_EQ(std::string(text), "frame 20.0 ms (15.0 - 25.0)  50 fps\n41 draw calls  paced to 60 fps");
    for (int i = 0; i < app::FrameTimes::kFrames; ++i) t.Add(0.01);  // the old ones roll out
    t.Write(text, sizeof text, 3, true);
    EXPECT_EQ(std::string(text), "frame 10.0 ms (10.0 - 10.0)  100 fps\n3 draw calls  vsync");
    t.Write(text, sizeof text, -1, true);
    EXPECT_EQ(std::string(text), "frame 10.0 ms (10.0 - 10.0)  100 fps\ndrawn in software  vsync");
}

}  // namespace
