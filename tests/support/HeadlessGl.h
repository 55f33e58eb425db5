#pragma once
// A headless GL context for the GPU tests: Mesa's llvmpipe, GPU or not, so the pixels are the
// same on every machine.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/HeadlessGpu.h"

namespace testing_support {

// The context made current, or nullptr with the reason in `error`.
inline std::unique_ptr<app::HeadlessGpu> OpenHeadlessGl(std::string& error) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    auto gpu = std::make_unique<app::HeadlessGpu>();
    if (!gpu->Open(error)) gpu.reset();
    return gpu;
}

}  // namespace testing_support
