#pragma once
// The software device: a frame list drawn on the CPU by the Rasterizer. The items are kept in a
// DrawList, which does the vertex work of the meshes shared out over a few threads and then
// draws everything with the frame's rows split into bands over the same threads. Pictures and meshes are read where they are, so there is nothing to upload. A
// scene the frame list asks for smaller is drawn into a frame of its own and scaled up.
#include <vector>

#include "engine/draw/Device.h"
#include "engine/draw/DrawList.h"
#include "engine/draw/Raster.h"

namespace rt {

class SoftwareDevice final : public Device {
public:
    SoftwareDevice() = default;

    void Submit(const FrameList& frame) override;
    const Framebuffer* ReadFrame() override;
    bool Present(int, int) override { return false; }
    void ReleaseResources() override {}

    // Threads that share the rasterizing of a frame (0: one per core, at most a few). The
    // pixels come out the same with any number.
    void SetThreads(int threads) { drawList_.SetThreads(threads); }

private:
    void ScaleUp(const Framebuffer& from, Framebuffer& to);
    Framebuffer target_;
    Framebuffer scene_;  // the 3D scene when it is drawn smaller than the frame
    std::vector<int> columnMap_;
    DrawList drawList_;
};

}  // namespace rt
