// The renderer: the 3D view, the retained UI, the GUI commands and the advert panel drawn into
// one frame, quality levels and captures. Scenes are tiny and drawn at a small screen size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Fixture.h"
#include "RecordingDevice.h"
#include "engine/services/Adverts.h"
#include "engine/core/Camera.h"
#include "engine/ui/Gui.h"
#include "engine/services/Quality.h"
#include "engine/draw/Renderer.h"
#include "engine/ui/Ui.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kMagenta{255, 0, 255, 255};

// A camera five units before the origin looking along +z at a blue background.
constexpr const char* kCamera =
    R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
        "components": [{"type": "Camera", "background": [0, 0, 1]}]})";

std::string Scene(const std::string& objects) {
    return std::string(R"({"version": 1, "objects": [)") + kCamera + (objects.empty() ? "" : ", ") + objects + "]}";
}

// A canvas whose units are screen pixels, holding `children`.
std::string CanvasWith(const std::string& children) {
    return R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceWidth": 96, "referenceHeight": 64}],
               "children": [)" +
           children + "]}";
}

bool Near(Rgba8 a, Rgba8 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RendererTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // A content folder of our own with one white picture, and the game's font.
        fs::create_directories(dir_.File("content/pictures"));
        fs::create_directories(dir_.File("content/fonts"));
        fs::create_symlink(fs::path(TEST_CONTENT_DIR) / Font::kContentPath, dir_.File("content/") + Font::kContentPath);
        Picture(4, 4, {255, 255, 255, 255}).SavePng(dir_.File("content/pictures/white.png"));
        EngineConfig config;
        config.width = kWidth;
        config.height = kHeight;
        config.contentDir = dir_.File("content");
        MakeEngine(config);
    }
    Renderer& renderer() { return *engine().Get<Renderer>(); }

    // Captures the current frame through the engine and reads the file back.
    Picture Capture(int factor = 1) {
        std::string path = dir_.File("shot" + std::to_string(++shots_) + ".png");
        Picture p;
        EXPECT_TRUE(engine().CaptureTo(path, factor));
        EXPECT_TRUE(p.LoadPng(path));
        return p;
    }
    // A pixel by screen coordinates (origin bottom left).
    static Rgba8 At(const Picture& p, int x, int screenY) { return p.At(x, p.Height() - 1 - screenY); }
    Vec2 ScreenPointOf(Vec3 world) {
        Vec3 s = Camera::main(engine())->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    int shots_ = 0;
};

// ---- the 3D view -------------------------------------------------------------------------

TEST_F(RendererTest, BoxInViewIsDrawnOverTheCameraBackground) {
    LoadJson(Scene(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]})"));
    Frame();
    Picture shot = Capture();
    ASSERT_EQ(shot.Width(), kWidth);
    Vec2 p = ScreenPointOf({0, 0, 0});
    EXPECT_EQ(At(shot, int(p.x), int(p.y)), kRed);
    EXPECT_EQ(At(shot, 2, 2), kBlue);
    EXPECT_EQ(At(shot, kWidth - 3, kHeight - 3), kBlue);
}

// Each scene's light comes from its main camera when it starts: the sky is the clear colour,
// fog fades a perspective view into it with distance (what glows, unlit, keeps its colour),
// and an orthographic view has no fog.
TEST_F(RendererTest, EachScenesLightAndFogComeFromItsCamera) {
    LoadJson(Scene(R"({"name": "Far", "position": [-40, 0, 400], "scale": [60, 60, 1],
                       "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0]}]},
                      {"name": "Glow", "position": [40, 0, 400], "scale": [60, 60, 1],
                       "components": [{"type": "MeshRenderer", "shape": "box", "color": [0, 1, 0], "lit": false}]})"));
    Frame();
    const DirectionalLight& light = renderer().light();
    EXPECT_EQ(light.fog, (Color{0, 0, 1, 1}));
    EXPECT_TRUE(light.Fogged());
    EXPECT_LT(light.fogStart, light.fogEnd);
    EXPECT_LT(light.fogEnd, 400.0f);
    // The up-facing ambient leans toward the blue sky, the down-facing one does not.
    EXPECT_GT(light.skyAmbient.b, light.groundAmbient.b);
    EXPECT_LT(light.skyAmbient.r, light.groundAmbient.r + 0.2f);
    renderer().DrawFrame();
    const Framebuffer& frame = renderer().frame();
    EXPECT_EQ(renderer().frameList().meshesDrawn(), 2) << "both in view";
    Vec2 far = ScreenPointOf({-40, 0, 400}), glow = ScreenPointOf({40, 0, 400});
    EXPECT_EQ(frame.PixelAtScreen(int(far.x), int(far.y)), kBlue) << "past the fog's end: the sky's colour";
    EXPECT_EQ(frame.PixelAtScreen(int(glow.x), int(glow.y)), kGreen) << "unlit: not fogged";

    LoadJson(R"({"version": 1, "objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
                 "components": [{"type": "Camera", "orthographic": true, "background": [0, 0, 1]}]}]})");
    Frame();
    EXPECT_FALSE(renderer().light().Fogged());
}

// A blob shadow lies on the ground under its object: darkest when it stands there, lighter as
// it rises, gone high above the ground or sunk below it (a pit); `rest` is where its origin is
// when it stands.
TEST_F(RendererTest, BlobShadowsLieUnderTheirObjects) {
    struct Case {
        const char* name;
        float y, rest;
        int darkest, lightest;  // the red channel under the object, of a white ground
    } const cases[] = {
        {"standing", 0, 0, 130, 150},     {"standing on its wheels", 1.05f, 1.05f, 130, 150},
        {"rising", 1.5f, 0, 170, 230},    {"high above", 3.5f, 0, 255, 255},
        {"in a pit", -0.5f, 0, 255, 255},
    };
    for (const Case& c : cases) {
        char caster[256];
        std::snprintf(caster, sizeof caster,
                      R"({"name": "Caster", "position": [0, %g, 0],
                          "components": [{"type": "BlobShadow", "size": [2, 2], "rest": %g}]})",
                      double(c.y), double(c.rest));
        LoadJson(R"({"version": 1, "objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -6],
                     "rotation": [45, 0, 0], "components": [{"type": "Camera", "background": [0, 0, 1]}]},
                    {"name": "Ground", "position": [0, -0.05, 0], "scale": [20, 0.1, 20],
                     "components": [{"type": "MeshRenderer", "shape": "box", "lit": false}]}, )" +
                 std::string(caster) + "]}");
        Frame();
        renderer().DrawFrame();
        Vec2 under = ScreenPointOf({0, 0, 0});
        ASSERT_TRUE(under.x > 0 && under.x < kWidth && under.y > 0 && under.y < kHeight) << c.name;
        const Rgba8 p = renderer().frame().PixelAtScreen(int(under.x), int(under.y));
        EXPECT_GE(p.r, c.darkest) << c.name;
        EXPECT_LE(p.r, c.lightest) << c.name;
        EXPECT_EQ(p.r, p.b) << c.name << ": a grey shadow";
    }
}

// The light is the renderer's, carried by the frame list to whichever device draws.
TEST_F(RendererTest, TheScenesLightIsWhatTheDevicesDrawWith) {
    LoadJson(Scene(R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "box"}]})"));
    Frame();
    DirectionalLight light;
    light.intensity = 0;
    light.skyAmbient = light.groundAmbient = {1, 0, 0, 1};
    renderer().SetLight(light);
    renderer().SetSunShadow(false);  // else the frame's light adds the sun's shadow map
    renderer().DrawFrame();
    Vec2 p = ScreenPointOf({0, 0, 0});
    EXPECT_EQ(renderer().frame().PixelAtScreen(int(p.x), int(p.y)), kRed);  // ambient only
    EXPECT_EQ(renderer().frameList().light(), light);

    testing_support::RecordingDevice device;
    renderer().SetDevice(&device);
    renderer().DrawFrame();
    EXPECT_EQ(device.last.light(), light);
    // A device with no pixels to give: no frame, and a capture says so.
    EXPECT_EQ(renderer().frame().Width(), 0);
    EXPECT_FALSE(engine().CaptureTo(dir_.File("none.png"), 1));
    EXPECT_FALSE(fs::exists(dir_.File("none.png")));
    renderer().SetDevice(nullptr);
    renderer().DrawFrame();
    EXPECT_EQ(renderer().frame().Width(), kWidth);
}

TEST_F(RendererTest, NearerBoxHidesTheOneBehindIt) {
    // The green box is behind and larger: it shows only around the red one, whatever the order.
    LoadJson(Scene(R"(
      {"name": "Near", "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]},
      {"name": "Far", "position": [0, 0, 3], "scale": [4, 4, 1],
       "components": [{"type": "MeshRenderer", "shape": "box", "color": [0, 1, 0], "lit": false}]})"));
    Frame();
    Picture shot = Capture();
    Vec2 centre = ScreenPointOf({0, 0, 0});
    Vec2 aside = ScreenPointOf({1.2f, 0, 2.5f});
    EXPECT_EQ(At(shot, int(centre.x), int(centre.y)), kRed);
    EXPECT_EQ(At(shot, int(aside.x), int(aside.y)), kGreen);
}

TEST_F(RendererTest, HigherSortingOrderSpriteIsDrawnOnTopEvenWhenFarther) {
    LoadJson(Scene(R"(
      {"name": "Front", "components": [{"type": "SpriteRenderer", "sprite": "white", "color": [1, 0, 0], "size": [2, 2]}]},
      {"name": "Back", "position": [0, 0, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "white", "color": [0, 1, 0], "size": [2, 2], "sortingOrder": 1}]})"));
    Frame();
    Picture shot = Capture();
    Vec2 centre = ScreenPointOf({0, 0, 0});
    EXPECT_TRUE(Near(At(shot, int(centre.x), int(centre.y)), kGreen));
}

// ---- the retained UI ---------------------------------------------------------------------

TEST_F(RendererTest, UiImageIsDrawnOverTheWorldWithItsAlpha) {
    struct Case {
        const char* color;
        Rgba8 expected;
    };
    const Case cases[] = {
        {"[0, 1, 0]", kGreen},
        {"[0, 1, 0, 0.5]", {128, 128, 0, 255}},  // half over the red box
        {"[0, 1, 0, 0]", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        LoadJson(Scene(
            std::string(
                R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]}, )") +
            CanvasWith(std::string(R"({"name": "Panel", "components": [{"type": "UiRect", "sizeDelta": [20, 20]},
                                                 {"type": "Image", "color": )") +
                       c.color + "}]}")));
        Frame();
        Picture shot = Capture();
        EXPECT_TRUE(Near(At(shot, kWidth / 2, kHeight / 2), c.expected)) << int(At(shot, kWidth / 2, kHeight / 2).r);
        EXPECT_EQ(At(shot, 2, 2), kBlue) << "the image stays inside its rectangle";
    }
}

TEST_F(RendererTest, UiTextLabelDrawsInsideItsRectangle) {
    LoadJson(Scene(CanvasWith(R"({"name": "Label", "components": [
        {"type": "UiRect", "anchor": [0.5, 0.5], "sizeDelta": [60, 24]},
        {"type": "Text", "text": "Hi", "fontSize": 20, "color": [1, 1, 1]}]})")));
    Frame();
    Picture shot = Capture();
    int inside = 0, outside = 0;
    for (int row = 0; row < shot.Height(); ++row)
        for (int x = 0; x < shot.Width(); ++x) {
            bool ink = shot.At(x, row).r > 128;
            bool inBox =
                x >= kWidth / 2 - 30 && x < kWidth / 2 + 30 && row >= kHeight / 2 - 12 && row < kHeight / 2 + 12;
            (inBox ? inside : outside) += ink ? 1 : 0;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, MissingPictureIsAMagentaPlaceholderWarnedAboutOnce) {
    LoadJson(Scene(CanvasWith(R"({"name": "Icon", "components": [{"type": "UiRect", "sizeDelta": [20, 20]},
                                                                  {"type": "Image", "sprite": "no_such_picture"}]})")));
    Frame();
    Picture first = Capture();
    Frame();
    Picture second = Capture();
    EXPECT_EQ(At(first, kWidth / 2, kHeight / 2), kMagenta);
    EXPECT_EQ(At(second, kWidth / 2, kHeight / 2), kMagenta);
    int warnings = 0;
    for (auto& line : log().Lines())
        if (line.level == LogLevel::Warning && line.text.find("no_such_picture") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

// ---- the GUI pass ------------------------------------------------------------------------

TEST_F(RendererTest, GuiTextureUnderARotationLandsWhereTheMatrixPutsIt) {
    LoadJson(Scene(""));
    Frame();
    // A horizontal strip turned a quarter about its centre (40, 30) in GUI pixels: it becomes
    // an upright strip from y = 10 to y = 50 around x = 40.
    auto& gui = *engine().Get<Gui>();
    Vec3 pivot{40, 30, 0};
    gui.matrix = Mat4::Translate(pivot) * Mat4::TRS({}, Quat::AngleAxis(90, Vec3::Forward()), Vec3::One()) *
                 Mat4::Translate(pivot * -1.0f);
    gui.color = {1, 0, 0, 1};
    gui.DrawTexture({20, 25, 40, 10}, "white");
    renderer().DrawFrame();
    const Framebuffer& f = renderer().frame();
    EXPECT_EQ(f.Pixel(40, 15), kRed);  // GUI rows count from the top
    EXPECT_EQ(f.Pixel(40, 45), kRed);
    EXPECT_EQ(f.Pixel(25, 30), kBlue) << "where the unturned strip would be";
    EXPECT_EQ(f.Pixel(55, 30), kBlue);
}

TEST_F(RendererTest, DisabledGuiCommandIsDrawnGreyedAndDepthOrdersTheCommands) {
    LoadJson(Scene(""));
    Frame();
    auto& gui = *engine().Get<Gui>();
    gui.color = {1, 0, 0, 1};
    gui.depth = 0;
    gui.DrawTexture({10, 10, 20, 20}, "white");  // lower depth: on top of the green one
    gui.color = {0, 1, 0, 1};
    gui.depth = 1;
    gui.DrawTexture({10, 10, 40, 20}, "white");
    gui.depth = 0;
    gui.enabled = false;
    gui.color = {1, 0, 0, 1};
    gui.DrawTexture({60, 10, 20, 20}, "white");
    renderer().DrawFrame();
    const Framebuffer& f = renderer().frame();
    EXPECT_EQ(f.Pixel(15, 15), kRed);
    EXPECT_EQ(f.Pixel(40, 15), kGreen);
    Rgba8 greyed = f.Pixel(70, 15);
    EXPECT_FALSE(Near(greyed, kRed, 40)) << "disabled commands are not drawn at full colour";
    EXPECT_GT(greyed.r, greyed.g) << "but keep a hint of their tint";
}

// ---- the advert panel --------------------------------------------------------------------

TEST_F(RendererTest, ShowingAdvertCoversTheWholeFrame) {
    LoadJson(Scene(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]})"));
    auto& ads = *engine().Get<Adverts>();
    ads.SetInterstitialLoaded(true);
    ads.ShowInterstitial();
    ASSERT_TRUE(ads.showing());
    Frame();
    Picture shot = Capture();
    Vec2 box = ScreenPointOf({0, 0, 0});
    EXPECT_FALSE(Near(At(shot, int(box.x), int(box.y)), kRed, 60));
    EXPECT_FALSE(Near(At(shot, 2, 2), kBlue, 60));
    EXPECT_EQ(At(shot, 2, 2), At(shot, kWidth - 3, kHeight - 3));
}

// ---- quality, drawing on demand and captures ---------------------------------------------

TEST_F(RendererTest, QualityLevelSetsTheRenderResolutionButNotTheFrameSize) {
    LoadJson(Scene(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "sphere", "color": [1, 0, 0], "lit": false}]})"));
    auto& quality = *engine().Get<Quality>();
    for (int level : {0, 2, 5}) {
        SCOPED_TRACE(level);
        quality.SetLevel(level);
        Frame();
        renderer().DrawFrame();
        EXPECT_EQ(renderer().renderWidth(), int(std::lround(kWidth * quality.renderScale())));
        EXPECT_EQ(renderer().renderHeight(), int(std::lround(kHeight * quality.renderScale())));
        EXPECT_EQ(renderer().frame().Width(), kWidth);
        EXPECT_EQ(renderer().frame().Height(), kHeight);
    }
    // At half resolution the frame is made of two-by-two blocks.
    quality.SetLevel(0);
    renderer().DrawFrame();
    const Framebuffer& f = renderer().frame();
    for (int row = 0; row < kHeight; row += 2)
        for (int x = 0; x < kWidth; x += 2) ASSERT_EQ(f.Pixel(x, row), f.Pixel(x + 1, row + 1)) << x << "," << row;
}

// Only the 3D scene is drawn smaller: a label on an opaque panel comes out pixel for pixel the
// same at every level (sharp text), while the ball around it is drawn in blocks at the lowest.
TEST_F(RendererTest, QualityLevelScalesOnlyTheSceneTextAndUiStayAtScreenPixels) {
    LoadJson(Scene(
        std::string(
            R"({"name": "Ball", "components": [{"type": "MeshRenderer", "shape": "sphere", "color": [1, 0, 0], "lit": false}],
                                  "scale": [3, 3, 3]}, )") +
        CanvasWith(R"({"name": "Label", "components": [
                       {"type": "UiRect", "anchor": [0.5, 0.5], "sizeDelta": [60, 24]},
                       {"type": "Image", "color": [0, 0, 0]},
                       {"type": "Text", "text": "Hi", "fontSize": 20, "color": [1, 1, 1]}]})")));
    auto& quality = *engine().Get<Quality>();
    Frame();
    std::vector<Picture> shots;
    for (int level : {5, 2, 0}) {
        quality.SetLevel(level);
        renderer().DrawFrame();
        shots.push_back(Capture());
    }
    const Picture& top = shots[0];
    int ink = 0, sceneDiffers = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            bool onPanel =
                x >= kWidth / 2 - 29 && x < kWidth / 2 + 29 && row >= kHeight / 2 - 11 && row < kHeight / 2 + 11;
            for (size_t i = 1; i < shots.size(); ++i) {
                if (onPanel)
                    ASSERT_EQ(shots[i].At(x, row), top.At(x, row)) << "level shot " << i << " at " << x << "," << row;
                else
                    sceneDiffers += shots[i].At(x, row) != top.At(x, row);
            }
            ink += onPanel && top.At(x, row).r > 128;
        }
    EXPECT_GT(ink, 10) << "the label is drawn";
    EXPECT_GT(sceneDiffers, 0) << "the ball's edge is drawn coarser below the top level";
}

TEST_F(RendererTest, HeadlessDrawsOnlyWhenAskedOrEveryFrameWhenSet) {
    LoadJson(Scene(""));
    Frames(3);
    EXPECT_EQ(renderer().lastDrawnFrame(), -1);
    Capture();
    EXPECT_EQ(renderer().lastDrawnFrame(), engine().time().frameCount) << "a capture draws the frame it needs";
    renderer().SetDrawEveryFrame(true);
    Frames(2);
    EXPECT_EQ(renderer().lastDrawnFrame(), engine().time().frameCount);
}

TEST_F(RendererTest, CaptureIsFactorTimesTheScreenSize) {
    LoadJson(Scene(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0], "lit": false}]})"));
    Frame();
    for (int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        Picture shot = Capture(factor);
        EXPECT_EQ(shot.Width(), kWidth * factor);
        EXPECT_EQ(shot.Height(), kHeight * factor);
        Vec2 p = ScreenPointOf({0, 0, 0});
        EXPECT_EQ(At(shot, int(p.x) * factor, int(p.y) * factor), kRed);
    }
}

TEST_F(RendererTest, CaptureNeverWritesOverAFileOrThroughALink) {
    LoadJson(Scene(""));
    Frame();
    std::string existing = dir_.File("taken.png"), target = dir_.File("target.txt"), link = dir_.File("link.png");
    std::ofstream(existing) << "keep";
    std::ofstream(target) << "keep";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& path : {existing, link}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(engine().CaptureTo(path, 1));
    }
    std::string text;
    std::ifstream(target) >> text;
    EXPECT_EQ(text, "keep");
    std::ifstream(existing) >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(engine().CaptureScreen("Image1.png", 1));
    EXPECT_TRUE(fs::exists(dir_.File("captures/Image1.png")));
}

// The captures folder itself replaced by a link: the capture is refused, nothing lands where
// the link points, and a later capture into a real folder takes the name.
TEST_F(RendererTest, ACaptureNeverFollowsALinkedCapturesFolder) {
    LoadJson(Scene(""));
    Frame();
    const std::string elsewhere = dir_.File("elsewhere");
    fs::create_directory(elsewhere);
    ASSERT_EQ(::symlink(elsewhere.c_str(), dir_.File("captures").c_str()), 0);
    EXPECT_FALSE(engine().CaptureScreen("Image1.png", 1));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(log().Contains("cannot open the captures folder " + dir_.File("captures") +
                               ": Not a directory"));  // what O_DIRECTORY | O_NOFOLLOW gives for a link
    fs::remove(dir_.File("captures"));
    EXPECT_TRUE(engine().CaptureScreen("Image1.png", 1));
    EXPECT_GT(fs::file_size(dir_.File("captures/Image1.png")), 0u);
}

// The figures' panel (F3) goes where it hides none of the screen's UI: the top left on an empty
// screen, elsewhere when a level's name is there, and past a wheel at the bottom left too.
TEST_F(RendererTest, TheFramesFiguresPanelHidesNoUi) {
    EngineConfig config;
    config.width = 960;
    config.height = 540;
    config.contentDir = dir_.File("content");
    MakeEngine(config);
    // Boxes at the screen's corners, by their anchors (0..1, y up), 960 x 540 canvas units.
    auto box = [](const char* name, float ax, float ay, float w, float h) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UiRect", "anchor": [)" +
               std::to_string(ax) + ", " + std::to_string(ay) + R"(], "pivot": [)" + std::to_string(ax) + ", " +
               std::to_string(ay) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
               R"(]}, {"type": "Image", "color": [1, 1, 1]}]})";
    };
    struct Case {
        const char* what;
        std::string ui;
        std::vector<const char*> boxes;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"a level's name", box("Name", 0, 1, 300, 40), {"Name"}},
        {"a bar, a wheel and pedals",
         box("Bar", 0, 1, 960, 48) + ", " + box("Wheel", 0, 0, 220, 220) + ", " + box("Pedals", 1, 0, 300, 200),
         {"Bar", "Wheel", "Pedals"}},
    };
    for (const Case& c : cases) {
        LoadJson(Scene(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceWidth": 960,
                           "referenceHeight": 540}], "children": [)" +
                       c.ui + "]}"));
        Frame();
        renderer().SetOverlay("frame 16.7 ms (16.1 - 17.9)  60 fps\n6 draw calls  vsync");
        renderer().DrawFrame();
        const FrameList& list = renderer().frameList();
        const FrameList::Item* panel = nullptr;
        for (const FrameList::Item& item : list.items())
            if (item.kind == FrameList::ItemKind::Quad && item.color == Renderer::kOverlayBackground) panel = &item;
        ASSERT_NE(panel, nullptr) << c.what;
        const Rect p = panel->rect;
        EXPECT_GE(p.x, 0) << c.what;
        EXPECT_LE(p.x + p.width, 960) << c.what;
        if (c.boxes.empty()) {
            EXPECT_EQ(p.x + p.y, 0) << "the top left";
        }
        for (const char* name : c.boxes) {
            // The box in frame pixels, y down.
            const Rect b = Obj("Canvas/" + std::string(name))->GetComponent<UiRect>()->ScreenRect();
            const float top = 540 - (b.y + b.height);
            const bool apart =
                p.x >= b.x + b.width || p.x + p.width <= b.x || p.y >= top + b.height || p.y + p.height <= top;
            EXPECT_TRUE(apart) << c.what << ": the panel at " << p.x << ", " << p.y << " covers " << name;
        }
    }
}

}  // namespace
}  // namespace rt
