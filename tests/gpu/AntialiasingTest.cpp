// Multisampling on the GPU: a red box turned 30 degrees in front of a blue background, drawn by
// the GL device (EGL without a window, Mesa's llvmpipe where there is no GPU). Its slanted
// edges get pixels between red and blue from the middle level up, and none at the lowest level
// or where the context cannot multisample.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Fixture.h"
#include "HeadlessGl.h"
#include "engine/draw/Renderer.h"
#include "engine/services/Quality.h"

namespace {

constexpr int kWidth = 160, kHeight = 90;

constexpr const char* kScene = R"({"version": 1, "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
     "components": [{"type": "Camera", "background": [0, 0, 1]}]},
    {"name": "Box", "rotation": [0, 0, 30], "scale": [2, 2, 2],
     "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]}]})";

// Pixels that are neither the box's red nor the background's blue but a mix of both.
int MixedPixels(const rt::Framebuffer& frame) {
    int mixed = 0;
    for (int row = 0; row < frame.Height(); ++row)
        for (int x = 0; x < frame.Width(); ++x) {
            rt::Rgba8 p = frame.Pixel(x, row);
            if (p.r > 16 && p.r < 240 && p.b > 16 && p.b < 240) ++mixed;
        }
    return mixed;
}

class Antialiasing : public testing_support::EngineFixture {
protected:
    static void SetUpTestSuite() { gpu_ = testing_support::OpenHeadlessGl(error_); }
    static void TearDownTestSuite() { gpu_.reset(); }
    void SetUp() override {
        if (!gpu_) GTEST_SKIP() << "no headless GL: " << error_;
        rt::EngineConfig config;
        config.headless = true;
        config.width = kWidth;
        config.height = kHeight;
        MakeEngine(config);
        LoadJson(kScene);
        Frame();
        renderer().SetDevice(&gpu_->device());
    }
    void TearDown() override {
        if (!gpu_) return;
        renderer().SetDevice(nullptr);
        gpu_->device().LimitSamples(0);
    }
    rt::Renderer& renderer() { return *engine().Get<rt::Renderer>(); }
    // The mixed pixels of a frame drawn at `level`.
    int MixedAt(int level) {
        engine().Get<rt::Quality>()->SetLevel(level);
        renderer().DrawFrame(1);
        const rt::Framebuffer& frame = renderer().frame();
        EXPECT_EQ(frame.Width(), kWidth);
        return MixedPixels(frame);
    }

    static std::unique_ptr<app::HeadlessGpu> gpu_;
    static std::string error_;
};
std::unique_ptr<app::HeadlessGpu> Antialiasing::gpu_;
std::string Antialiasing::error_;

TEST_F(Antialiasing, EdgesAreSmoothedFromTheMiddleLevelUp) {
    struct Case {
        int level, samples;
    };
    for (Case c : {Case{0, 1}, Case{2, 4}, Case{5, 4}, Case{0, 1}}) {
        const int mixed = MixedAt(c.level);
        EXPECT_EQ(gpu_->device().samples(), c.samples) << "level " << c.level;
        if (c.samples > 1)
            // About a hundred of the pixels along the box's outline mix (96 on llvmpipe).
            EXPECT_GT(mixed, 50) << "level " << c.level;
        else
            EXPECT_EQ(mixed, 0) << "level " << c.level;
    }
    EXPECT_EQ(log().Count("multisampling"), 0u);
    // Steady multisampled frames send nothing again and cost no more draw calls than single ones.
    MixedAt(0);
    const int singleDraws = gpu_->device().lastStats().drawCalls;
    MixedAt(2);
    MixedAt(2);
    EXPECT_EQ(gpu_->device().lastStats().uploads, 0);
    EXPECT_EQ(gpu_->device().lastStats().drawCalls, singleDraws);
}

// A context that cannot multisample draws hard edges at every level, and the log says why once.
TEST_F(Antialiasing, AContextWithoutMultisamplingDrawsWithoutItAndSaysSoOnce) {
    gpu_->device().LimitSamples(1);
    EXPECT_EQ(MixedAt(2), 0);
    EXPECT_EQ(MixedAt(5), 0);
    EXPECT_EQ(gpu_->device().samples(), 1);
    EXPECT_EQ(log().Count("4 samples per pixel asked, the GPU has 1: drawing without multisampling"), 1u)
        << testing::PrintToString(log().Texts());
}

}  // namespace
