// The GL device against the software one: every scene of the game drawn by both at
// 960 x 540 from the same moment of play and compared pixel by pixel. GL comes from EGL without
// a window (Mesa's llvmpipe where there is no GPU), as `--headless --renderer gl` uses it.
//
// The bounds: the two rasterize edges and filter pictures a little differently, so pixels along
// edges and on scaled pictures may differ; layout, colours, depth order and text may not. The
// mean absolute difference of each channel stays under kMeanBound (of 255), and pixels that
// differ by more than kStrongDifference in some channel, which is what a misplaced, missing or
// miscoloured thing leaves, stay under kStrongShare of the frame. They are compared with the
// GPU's multisampling held off, and then multisampled as level 5 draws on the GPU: edges soften
// (more pixels along them differ, up to kMultisampledStrongShare) but nothing moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Fixture.h"
#include "HeadlessGl.h"
#include "RecordingDevice.h"
#include "app/HeadlessGpu.h"
#include "engine/core/Engine.h"
#include "engine/draw/Renderer.h"
#include "engine/services/Quality.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960, kHeight = 540;
constexpr double kMeanBound = 1.0;
constexpr int kStrongDifference = 48;
constexpr double kStrongShare = 0.0005;
constexpr double kMultisampledStrongShare = 0.005;
// Every screen in at most this many draw calls, the sun's shadow pass included, and in at most
// kMaxFrameDrawCalls without it.
constexpr int kMaxDrawCalls = 60;
constexpr int kMaxFrameDrawCalls = 8;

struct Difference {
    double mean[4] = {};  // r, g, b, a
    double strongShare = 0;
    double WorstMean() const { return *std::max_element(mean, mean + 4); }
};

Difference Compare(const rt::Framebuffer& a, const rt::Framebuffer& b) {
    Difference d;
    long strong = 0;
    double sum[4] = {};
    for (int row = 0; row < a.Height(); ++row)
        for (int x = 0; x < a.Width(); ++x) {
            rt::Rgba8 p = a.Pixel(x, row), q = b.Pixel(x, row);
            int diff[4] = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)};
            for (int k = 0; k < 4; ++k) sum[k] += diff[k];
            if (*std::max_element(diff, diff + 4) > kStrongDifference) ++strong;
        }
    double pixels = double(a.Width()) * double(a.Height());
    for (int k = 0; k < 4; ++k) d.mean[k] = sum[k] / pixels;
    d.strongShare = double(strong) / pixels;
    return d;
}

std::vector<std::string> SceneNames() {
    rt::EngineConfig config;
    config.storePath.clear();
    config.contentDir = TEST_CONTENT_DIR;
    rt::Engine e(config);
    std::string error;
    e.LoadSceneList(error);
    return e.sceneList();
}

// A scene half a second into play, headless at the comparison size.
std::unique_ptr<rt::Engine> OpenScene(const std::string& scene, const testing_support::TempDir& dir) {
    rt::EngineConfig config;
    config.headless = true;
    config.width = kWidth;
    config.height = kHeight;
    config.storePath = dir.File(scene + ".db");
    config.dataDir = dir.path();
    config.contentDir = TEST_CONTENT_DIR;
    auto e = std::make_unique<rt::Engine>(config);
    std::string error;
    if (!e->LoadSceneList(error) || !e->LoadSceneNow(scene, error)) return nullptr;
    for (int i = 0; i < 30; ++i) e->RunFrame(1.0f / 60);
    return e;
}

class RendererComparison : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gpu_ = testing_support::OpenHeadlessGl(error_); }
    static void TearDownTestSuite() { gpu_.reset(); }
    static std::unique_ptr<app::HeadlessGpu> gpu_;
    static std::string error_;
    testing_support::TempDir dir_;
};
std::unique_ptr<app::HeadlessGpu> RendererComparison::gpu_;
std::string RendererComparison::error_;

TEST_F(RendererComparison, EveryScenePixelByPixel) {
    ASSERT_NE(gpu_, nullptr) << "no headless GL: " << error_;
    const std::vector<std::string> scenes = SceneNames();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        auto e = OpenScene(scene, dir_);
        ASSERT_NE(e, nullptr) << scene;
        e->Get<rt::Quality>()->SetLevel(5);
        auto* renderer = e->Get<rt::Renderer>();
        // Level 5 is the one both draw at the screen's size; the sun's shadow map, which only
        // the GPU draws, is held off here (SunShadowOnlyDarkens covers it).
        renderer->SetSunShadow(false);
        renderer->DrawFrame(1);
        const rt::Framebuffer software = renderer->frame();

        renderer->SetDevice(&gpu_->device());
        for (bool multisampled : {false, true}) {
            gpu_->device().LimitSamples(multisampled ? 0 : 1);
            renderer->DrawFrame(1);
            ASSERT_EQ(gpu_->device().samples(), multisampled ? 4 : 1) << scene;
            const rt::Framebuffer* read = gpu_->device().ReadFrame();
            ASSERT_NE(read, nullptr) << scene;
            const rt::Framebuffer& gpu = *read;
            ASSERT_EQ(gpu.Width(), kWidth);
            ASSERT_EQ(gpu.Height(), kHeight);
            Difference d = Compare(software, gpu);
            const char* how = multisampled ? "multisampled" : "single-sampled";
            EXPECT_LT(d.WorstMean(), kMeanBound) << scene << " " << how << ": mean differences r " << d.mean[0] << " g "
                                                 << d.mean[1] << " b " << d.mean[2] << " a " << d.mean[3];
            EXPECT_LT(d.strongShare, multisampled ? kMultisampledStrongShare : kStrongShare)
                << scene << " " << how << ": " << d.strongShare * 100 << "% of the pixels differ strongly";
            std::printf("%-16s %-14s mean r %.3f g %.3f b %.3f a %.3f, strongly different %.3f%%\n", scene.c_str(), how,
                        d.mean[0], d.mean[1], d.mean[2], d.mean[3], d.strongShare * 100);
        }

        // A second frame of the same screen, with the sun's shadow pass as level 5 draws it,
        // sends nothing static again and stays in its budget of draw calls.
        renderer->SetSunShadow(true);
        renderer->DrawFrame(1);
        const rt::Device::Stats& stats = gpu_->device().lastStats();
        EXPECT_EQ(stats.uploads, 0) << scene;
        EXPECT_LE(stats.drawCalls, kMaxDrawCalls) << scene;
        EXPECT_LE(stats.drawCalls - stats.shadowDrawCalls, kMaxFrameDrawCalls) << scene;
        std::printf("%-16s draw calls with the sun's shadow %d\n", scene.c_str(), stats.drawCalls);
        renderer->SetDevice(nullptr);
    }
}

// The sun's shadow map at level 5 on the GPU: against the same frame without it, shadows only
// take light away (no pixel gets brighter), and in a level in daylight some of the ground under
// the bus and the scenery goes darker; below level 5 no frame asks for it.
TEST_F(RendererComparison, SunShadowOnlyDarkens) {
    ASSERT_NE(gpu_, nullptr) << "no headless GL: " << error_;
    auto e = OpenScene("Level7", dir_);
    ASSERT_NE(e, nullptr);
    auto* renderer = e->Get<rt::Renderer>();
    renderer->SetDevice(&gpu_->device());
    gpu_->device().LimitSamples(1);
    auto draw = [&](bool sun) {
        renderer->SetSunShadow(sun);
        renderer->DrawFrame(1);
        const rt::Framebuffer* read = gpu_->device().ReadFrame();
        return read ? *read : rt::Framebuffer{};
    };
    e->Get<rt::Quality>()->SetLevel(5);
    const rt::Framebuffer without = draw(false), with = draw(true);
    EXPECT_TRUE(renderer->frameList().light().sunShadow);
    ASSERT_EQ(with.Width(), kWidth);
    long darker = 0, brighter = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const rt::Rgba8 p = without.Pixel(x, row), q = with.Pixel(x, row);
            const int drop = (p.r + p.g + p.b) - (q.r + q.g + q.b);
            darker += drop > 24;
            brighter += drop < -3;
        }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(darker, long(kWidth) * kHeight / 1000) << "too little in shadow";
    e->Get<rt::Quality>()->SetLevel(2);
    draw(true);
    EXPECT_FALSE(renderer->frameList().light().sunShadow);
    gpu_->device().LimitSamples(0);
    renderer->SetDevice(nullptr);
}

// What differs between two frame lists, or "" when they are the same.
std::string FrameDifference(const rt::FrameList& a, const rt::FrameList& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
    if (!(a.light() == b.light())) return "light";
    if (a.items() != b.items()) return "items";
    if (a.draws() != b.draws()) return "draws";
    if (a.instances() != b.instances()) return "instances";
    if (a.batchVertices() != b.batchVertices() || a.batchIndices() != b.batchIndices()) return "batches";
    if (a.meshes().size() != b.meshes().size()) return "mesh count";
    for (size_t i = 0; i < a.meshes().size(); ++i)
        if (a.meshes()[i].id != b.meshes()[i].id || a.meshes()[i].mesh != b.meshes()[i].mesh)
            return "mesh " + std::to_string(i);
    if (a.pictures().size() != b.pictures().size()) return "picture count";
    for (size_t i = 0; i < a.pictures().size(); ++i) {
        const auto &p = a.pictures()[i], &q = b.pictures()[i];
        if (p.id != q.id || p.version != q.version || p.picture != q.picture) return "picture " + std::to_string(i);
    }
    return "";
}

// The frame list is the renderer's, not the device's: each scene gives the same one whichever
// device draws it.
TEST_F(RendererComparison, EverySceneGivesTheSameFrameListOnEveryDevice) {
    ASSERT_NE(gpu_, nullptr) << "no headless GL: " << error_;
    testing_support::RecordingDevice recording;
    struct Drawer {
        const char* name;
        rt::Device* device;  // nullptr: the software device
    };
    const Drawer drawers[] = {{"GL", &gpu_->device()}, {"recording", &recording}};
    for (const std::string& scene : SceneNames()) {
        auto e = OpenScene(scene, dir_);
        ASSERT_NE(e, nullptr) << scene;
        auto* renderer = e->Get<rt::Renderer>();
        renderer->DrawFrame(1);  // bakes the glyphs the screen uses, which changes the atlases
        renderer->DrawFrame(1);
        const rt::FrameList software = renderer->frameList();
        EXPECT_FALSE(software.items().empty()) << scene;
        for (const Drawer& d : drawers) {
            renderer->SetDevice(d.device);
            renderer->DrawFrame(1);
            EXPECT_EQ(FrameDifference(software, renderer->frameList()), "") << scene << " on " << d.name;
        }
        EXPECT_EQ(FrameDifference(software, recording.last), "") << scene << ": what the device was given";
        renderer->SetDevice(nullptr);
    }
}

// At the lowest quality the software device draws the scene at half the screen size and scales
// it up under the menu drawn at the screen's pixels; the GPU draws the scene at the screen's
// size, and a capture reads it back at the screen size.
TEST_F(RendererComparison, LowQualityOnTheGpuDrawsTheSceneAtTheScreensSize) {
    ASSERT_NE(gpu_, nullptr) << "no headless GL: " << error_;
    auto e = OpenScene("MainMenu", dir_);
    ASSERT_NE(e, nullptr);
    auto* renderer = e->Get<rt::Renderer>();
    e->Get<rt::Quality>()->SetLevel(0);
    renderer->DrawFrame(1);
    ASSERT_EQ(renderer->renderWidth(), kWidth / 2) << "software draws the scene smaller";
    const rt::Framebuffer software = renderer->frame();

    renderer->SetDevice(&gpu_->device());
    ASSERT_TRUE(e->CaptureTo(dir_.File("low.png"), 1));
    EXPECT_EQ(renderer->renderWidth(), kWidth);
    EXPECT_EQ(renderer->renderHeight(), kHeight);
    renderer->SetDevice(nullptr);
    rt::Picture captured;
    ASSERT_TRUE(captured.LoadPng(dir_.File("low.png")));
    ASSERT_EQ(captured.Width(), kWidth);
    ASSERT_EQ(captured.Height(), kHeight);
    rt::Framebuffer gpu(kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) gpu.SetPixel(x, row, captured.At(x, row));
    Difference d = Compare(software, gpu);
    EXPECT_LT(d.WorstMean(), kMeanBound);
    EXPECT_LT(d.strongShare, kStrongShare);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunGame(const std::string& arguments) {
    int status = std::system((std::string(GAME_BINARY) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command line: `--renderer gl` draws headless captures on the GPU and says so in the log;
// an unknown renderer is refused.
TEST(RendererOption, HeadlessGlCaptureAndBadName) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    testing_support::TempDir dir;
    std::string common = "--headless --data-dir " + dir.path() + " --frames 3 --width 320 --height 180";
    ASSERT_EQ(RunGame(common + " --renderer gl --capture 2:" + dir.File("gl.png") + " --log " + dir.File("log.txt")),
              0);
    std::string log = Slurp(dir.File("log.txt"));
    EXPECT_NE(log.find("drawing with the GPU: "), std::string::npos) << log;
    rt::Picture captured;
    ASSERT_TRUE(captured.LoadPng(dir.File("gl.png")));
    EXPECT_EQ(captured.Width(), 320);
    EXPECT_EQ(captured.Height(), 180);
    EXPECT_NE(RunGame(common + " --renderer vulkan"), 0);
}

}  // namespace
