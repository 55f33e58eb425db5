#pragma once
// What draws a frame list: the software device (engine/draw/SoftwareDevice.h) or a graphics
// API's (engine/gpu). A device keeps what it makes of the frame's meshes and pictures under
// their ids (ResourceId): on Submit it first makes the ones it has not seen (and again a mesh
// whose counts or a picture whose version changed), then draws the frame, so nothing is made or
// sent while the frame is recorded.
#include <string>

#include "engine/draw/FrameList.h"
#include "engine/draw/Pixels.h"

namespace rt {

class Device {
public:
    virtual ~Device() = default;

    // Draws the recorded frame, at its size, into the device's own frame.
    virtual void Submit(const FrameList& frame) = 0;
    // The last frame's pixels (rows top-down, depth unset), held by the device until the next
    // Submit or ReadFrame; nullptr when there is none or it cannot be read.
    virtual const Framebuffer* ReadFrame() = 0;
    // Shows the last frame on the context's own framebuffer (the window), stretched to width x
    // height pixels, nearest pixel. False when the device has no window to show it on (the
    // caller shows ReadFrame's pixels itself).
    virtual bool Present(int width, int height) = 0;
    // Drops what the device made of the meshes and pictures so far: the renderer that owns them
    // lets go of the device, and they may go with it.
    virtual void ReleaseResources() = 0;
    // Samples per pixel for the frames to come (1: none; 4: edges multisampled). A device draws
    // with as many as it can of them; the software device always with one.
    virtual void SetSamples(int samples) { (void)samples; }
    // Why the device draws with fewer samples than asked, the first time it has to (then empty).
    virtual std::string TakeWarning() { return {}; }

    // What the last Submit cost.
    struct Stats {
        int drawCalls = 0;
        int shadowDrawCalls = 0;  // of them, the sun's shadow pass
        int stateChanges = 0;     // program, vertex array, texture, sampler, switch and uniform changes
        int uploads = 0;          // meshes and pictures made or sent again
    };
    const Stats& lastStats() const { return stats_; }

protected:
    Stats stats_;
};

}  // namespace rt
