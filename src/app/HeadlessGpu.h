#pragma once
// The GPU renderer without a window: an OpenGL ES 3.0 context through EGL on Mesa's
// surfaceless platform (no display server needed; llvmpipe when there is no GPU), else EGL's
// default display with a small pbuffer. Frames are drawn offscreen and read back for captures.
#include <EGL/egl.h>

#include <memory>
#include <string>

#include "engine/gpu/GlDevice.h"

namespace app {

class HeadlessGpu {
public:
    HeadlessGpu() = default;
    ~HeadlessGpu();
    HeadlessGpu(const HeadlessGpu&) = delete;
    HeadlessGpu& operator=(const HeadlessGpu&) = delete;

    // Makes the context current and the renderer ready; false with the reason.
    bool Open(std::string& error);
    rt::GlDevice& device() { return *renderer_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    std::unique_ptr<rt::GlDevice> renderer_;
};

}  // namespace app
