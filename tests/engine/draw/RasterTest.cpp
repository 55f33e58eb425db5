#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>
#include <string>

#include "engine/draw/Font.h"
#include "engine/draw/FrameList.h"
#include "engine/draw/SoftwareDevice.h"
#include "engine/draw/Meshes.h"
#include "engine/draw/Raster.h"

namespace rt {
namespace {

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

template <class Predicate> int CountPixels(const Framebuffer& fb, Predicate&& predicate) {
    int n = 0;
    for (int row = 0; row < fb.Height(); ++row)
        for (int x = 0; x < fb.Width(); ++x)
            if (predicate(fb.Pixel(x, row))) ++n;
    return n;
}

int CountNot(const Framebuffer& fb, Rgba8 background) {
    return CountPixels(fb, [&](Rgba8 p) { return !(p == background); });
}

// The smallest box of rows and columns holding every pixel that differs from `background`.
struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    bool Empty() const { return right < 0; }
};
Bounds InkBounds(const Framebuffer& fb, Rgba8 background) {
    Bounds b;
    for (int row = 0; row < fb.Height(); ++row)
        for (int x = 0; x < fb.Width(); ++x)
            if (!(fb.Pixel(x, row) == background)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, row);
                b.bottom = std::max(b.bottom, row);
            }
    return b;
}

Picture MakePicture(int width, int height, std::initializer_list<Rgba8> pixels) {
    Picture picture(width, height);
    int i = 0;
    for (Rgba8 p : pixels) {
        picture.At(i % width, i / width) = p;
        ++i;
    }
    return picture;
}

Mat4 RotationZ(float degrees) {
    return Mat4::TRS(Vec3::Zero(), Quat::AngleAxis(degrees, Vec3::Forward()), Vec3::One());
}

std::string TempPath(const std::string& name) { return (std::filesystem::path(::testing::TempDir()) / name).string(); }

// ---- Framebuffer and pictures ------------------------------------------------------------

TEST(FramebufferTest, ScreenRowsCountFromTheBottom) {
    Framebuffer fb(4, 3);
    fb.Clear(Color::Black());
    fb.SetPixel(1, 2, kRed);  // bottom row
    EXPECT_EQ(fb.RowOfScreenY(0), 2);
    EXPECT_EQ(fb.PixelAtScreen(1, 0), kRed);
    EXPECT_EQ(fb.ScreenToGui({1.0f, 0.5f}), (Vec2{1.0f, 2.5f}));
}

TEST(FramebufferTest, ResizeKeepsTheAllocationAndClearsResetsDepth) {
    Framebuffer fb(64, 32);
    const Rgba8* before = fb.Pixels().Data();
    fb.Resize(32, 16);
    EXPECT_EQ(fb.Pixels().Data(), before);
    EXPECT_EQ(fb.Width(), 32);
    EXPECT_EQ(fb.Height(), 16);
    fb.DepthRow(3)[5] = 0.25f;
    fb.Clear(Color{0, 0, 1, 1});
    EXPECT_EQ(fb.Depth(5, 3), Framebuffer::kFarDepth);
    EXPECT_EQ(fb.Pixel(31, 15), kBlue);
}

TEST(PictureTest, PngRoundTripKeepsEveryPixel) {
    Picture picture = MakePicture(3, 2, {kRed, kGreen, kBlue, {10, 20, 30, 40}, {0, 0, 0, 0}, kWhite});
    std::string path = TempPath("raster_roundtrip.png");
    ASSERT_TRUE(picture.SavePng(path));
    Picture loaded;
    ASSERT_TRUE(loaded.LoadPng(path));
    ASSERT_EQ(loaded.Width(), 3);
    ASSERT_EQ(loaded.Height(), 2);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(loaded.At(x, row), picture.At(x, row)) << x << "," << row;

    Framebuffer fb(5, 4);
    fb.Clear(Color{1, 0, 0, 1});
    ASSERT_TRUE(fb.SavePng(TempPath("raster_frame.png")));
    ASSERT_TRUE(loaded.LoadPng(TempPath("raster_frame.png")));
    EXPECT_EQ(loaded.Width(), 5);
    EXPECT_EQ(loaded.At(4, 3), kRed);
    std::filesystem::remove(path);
    std::filesystem::remove(TempPath("raster_frame.png"));
}

TEST(PictureTest, MissingOrUnwritableFilesFailCleanly) {
    Picture picture(2, 2, kRed);
    EXPECT_FALSE(picture.LoadPng("/nonexistent/picture.png"));
    EXPECT_TRUE(picture.Empty());
    EXPECT_FALSE(Picture(2, 2, kRed).SavePng("/nonexistent/dir/out.png"));
    EXPECT_FALSE(Picture().SavePng(TempPath("empty.png")));
}

TEST(PictureTest, FromPixelsCopiesRowsTopDown) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Picture picture = Picture::FromPixels(1, 3, bytes);
    EXPECT_EQ(picture.At(0, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(picture.At(0, 2), (Rgba8{9, 10, 11, 12}));
}

// ---- 2D drawing ----------------------------------------------------------------------------

TEST(FillRectTest, BlendsWithExactValues) {
    struct Case {
        Color background;
        Color fill;
        Rgba8 expected;
    };
    // a = round(alpha * 255); out = round((src * a + dst * (255 - a)) / 255); alpha adds up the same way.
    const Case cases[] = {
        {Color::Black(), {1, 1, 1, 0.2f}, {51, 51, 51, 255}},
        {{0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 0.2f}, {163, 163, 163, 255}},  // 204 * 204 / 255
        {Color::Black(), {1, 0, 0, 0.5f}, {128, 0, 0, 255}},
        {Color::Black(), {0, 1, 0, 1}, kGreen},
        {Color::Black(), {0, 1, 0, 0}, kBlack},
        {Color::Clear(), {1, 1, 1, 0.2f}, {51, 51, 51, 51}},
    };
    for (const Case& c : cases) {
        Framebuffer fb(8, 8);
        fb.Clear(c.background);
        Rasterizer r(fb);
        r.FillRect({2, 2, 4, 4}, c.fill);
        EXPECT_EQ(fb.Pixel(3, 3), c.expected) << c.fill.r << " " << c.fill.a;
        EXPECT_EQ(fb.Pixel(1, 1), ToRgba8(c.background));
    }
}

TEST(FillRectTest, CoversPixelCentresAndClipsToTheFramebuffer) {
    struct Case {
        Rect rect;
        int pixels;
    };
    const Case cases[] = {
        {{2, 2, 4, 3}, 12},
        {{0.5f, 0.5f, 2, 2}, 4},  // centres 0.5 and 1.5 on each axis
        {{0.6f, 0.6f, 1.8f, 1.8f}, 1},
        {{-5, -5, 8, 8}, 9},    // cut at the top left
        {{6, 6, 100, 100}, 4},  // cut at the bottom right
        {{-50, 2, 20, 2}, 0},   // wholly outside
        {{3, 3, -2, -2}, 4},    // negative size spans the other way
        {{3, 3, 0, 5}, 0},
    };
    for (const Case& c : cases) {
        Framebuffer fb(8, 8);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.FillRect(c.rect, Color::White());
        EXPECT_EQ(CountNot(fb, kBlack), c.pixels) << c.rect.x << "," << c.rect.y << " " << c.rect.width;
    }
}

TEST(FillRectTest, NeighboursSharingAnEdgeBlendEachPixelOnce) {
    // Half-transparent quads that tile a band: every pixel must be blended exactly once, which
    // shows both as holes (black) and as double blends (brighter).
    const Color half{1, 1, 1, 0.5f};
    const Rgba8 once{128, 128, 128, 255};
    struct Case {
        const char* name;
        Vec2 origin;
        Vec2 tile;  // exact in binary, so neighbours share their corners bit for bit
        Mat4 transform;
    };
    const Case cases[] = {
        {"straight", {0, 10}, {4.375f, 5}, Mat4{}},
        {"edges through pixel centres", {0.5f, 0.5f}, {4, 4}, Mat4{}},
        {"rotated", {0, 10}, {4.375f, 5}, Mat4::Translate({32, 8, 0}) * RotationZ(23)},
        {"scaled", {0, 10}, {4.375f, 5}, Mat4::TRS({1.3f, 0.7f, 0}, Quat::Identity(), {1.7f, 1.3f, 1})},
    };
    for (const Case& c : cases) {
        Framebuffer fb(64, 64);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j)
                r.FillRect({c.origin.x + float(i) * c.tile.x, c.origin.y + float(j) * c.tile.y, c.tile.x, c.tile.y},
                           half, c.transform);
        int blendedOnce = CountPixels(fb, [&](Rgba8 p) { return p == once; });
        int other = CountPixels(fb, [&](Rgba8 p) { return !(p == once) && !(p == kBlack); });
        EXPECT_GT(blendedOnce, 200) << c.name;
        EXPECT_EQ(other, 0) << c.name;
    }
}

TEST(FillRectTest, RotatedTransformPutsPixelsWhereExpected) {
    Framebuffer fb(100, 100);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    // Turning by 90 degrees carries x onto y: the 20 x 10 rectangle at the origin covers
    // x in [-10, 0] and y in [0, 20] before the move to (50, 50).
    r.FillRect({0, 0, 20, 10}, Color::White(), Mat4::Translate({50, 50, 0}) * RotationZ(90));
    EXPECT_EQ(CountNot(fb, kBlack), 200);
    Bounds b = InkBounds(fb, kBlack);
    EXPECT_EQ(b.left, 40);
    EXPECT_EQ(b.right, 49);
    EXPECT_EQ(b.top, 50);
    EXPECT_EQ(b.bottom, 69);
    EXPECT_EQ(fb.Pixel(55, 55), kBlack);  // where the rectangle would be without the turn

    // A 30 degree turn keeps the area and the centre.
    fb.Clear(Color::Black());
    r.FillRect({-20, -10, 40, 20}, Color::White(), Mat4::Translate({50, 50, 0}) * RotationZ(30));
    EXPECT_NEAR(CountNot(fb, kBlack), 800, 30);
    EXPECT_EQ(fb.Pixel(50, 50), kWhite);
    EXPECT_EQ(fb.Pixel(50 + 15, 50 + 8), kWhite);  // near the turned corner (17.3, 10)
    EXPECT_EQ(fb.Pixel(50 + 19, 50 - 8), kBlack);  // inside the rectangle had it not turned
}

TEST(DrawPictureTest, TintMultipliesEachChannel) {
    const Picture picture = MakePicture(2, 1, {{200, 100, 50, 255}, {255, 255, 255, 255}});
    struct Case {
        Color tint;
        Sampling sampling;
        Rgba8 left, right;
    };
    const Case cases[] = {
        {Color::White(), Sampling::Nearest, {200, 100, 50, 255}, kWhite},
        {Color::White(), Sampling::Bilinear, {200, 100, 50, 255}, kWhite},
        {{1, 0, 1, 1}, Sampling::Nearest, {200, 0, 50, 255}, {255, 0, 255, 255}},
        {{0.5f, 0.5f, 0.5f, 1}, Sampling::Bilinear, {100, 50, 25, 255}, {128, 128, 128, 255}},
        {{1, 1, 1, 0.2f}, Sampling::Nearest, {40, 20, 10, 255}, {51, 51, 51, 255}},  // over black
    };
    for (const Case& c : cases) {
        Framebuffer fb(4, 4);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawPicture(picture, {1, 1, 2, 1}, c.tint, Mat4{}, Rasterizer::kFullUv, c.sampling);
        EXPECT_EQ(fb.Pixel(1, 1), c.left) << c.tint.r << " " << c.tint.a;
        EXPECT_EQ(fb.Pixel(2, 1), c.right) << c.tint.r << " " << c.tint.a;
        EXPECT_EQ(fb.Pixel(0, 1), kBlack);
        EXPECT_EQ(fb.Pixel(1, 2), kBlack);
    }
}

TEST(DrawPictureTest, StretchesAndPicksTheUvRectangle) {
    // Top row red, green; bottom row blue, white.
    const Picture picture = MakePicture(2, 2, {kRed, kGreen, kBlue, kWhite});
    Framebuffer fb(8, 8);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    r.DrawPicture(picture, {0, 0, 8, 8}, Color::White(), Mat4{}, Rasterizer::kFullUv, Sampling::Nearest);
    EXPECT_EQ(fb.Pixel(0, 0), kRed);
    EXPECT_EQ(fb.Pixel(7, 0), kGreen);
    EXPECT_EQ(fb.Pixel(0, 7), kBlue);
    EXPECT_EQ(fb.Pixel(7, 7), kWhite);
    EXPECT_EQ(fb.Pixel(3, 3), kRed);
    EXPECT_EQ(fb.Pixel(4, 4), kWhite);

    // UVs start at the picture's bottom left: (0.5, 0.5) to (1, 1) is its top-right texel.
    r.DrawPicture(picture, {0, 0, 8, 8}, Color::White(), Mat4{}, {0.5f, 0.5f, 0.5f, 0.5f}, Sampling::Nearest);
    EXPECT_EQ(CountPixels(fb, [](Rgba8 p) { return p == kGreen; }), 64);

    // Bilinear stretching blends neighbours in the middle and keeps the corners.
    r.DrawPicture(picture, {0, 0, 8, 8}, Color::White(), Mat4{}, Rasterizer::kFullUv, Sampling::Bilinear);
    EXPECT_EQ(fb.Pixel(0, 0), kRed);
    Rgba8 middle = fb.Pixel(4, 0);
    EXPECT_GT(middle.r, 0);
    EXPECT_GT(middle.g, 0);
}

TEST(DrawPictureTest, RotatedPictureSamplesThroughTheInverseMapping) {
    // Left half red, right half green, turned by 90 degrees: the left half lands above the right.
    const Picture picture = MakePicture(2, 1, {kRed, kGreen});
    Framebuffer fb(100, 100);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    r.DrawPicture(picture, {0, 0, 20, 10}, Color::White(), Mat4::Translate({50, 50, 0}) * RotationZ(90),
                  Rasterizer::kFullUv, Sampling::Nearest);
    EXPECT_EQ(CountPixels(fb, [](Rgba8 p) { return p == kRed; }), 100);
    EXPECT_EQ(CountPixels(fb, [](Rgba8 p) { return p == kGreen; }), 100);
    EXPECT_EQ(fb.Pixel(45, 52), kRed);
    EXPECT_EQ(fb.Pixel(45, 67), kGreen);

    // Scaled by 2 about the origin: each texel covers 20 x 20 pixels.
    fb.Clear(Color::Black());
    r.DrawPicture(picture, {5, 5, 20, 10}, Color::White(), Mat4::Scale({2, 2, 1}), Rasterizer::kFullUv,
                  Sampling::Nearest);
    EXPECT_EQ(CountPixels(fb, [](Rgba8 p) { return p == kRed; }), 400);
    EXPECT_EQ(fb.Pixel(10, 10), kRed);
    EXPECT_EQ(fb.Pixel(49, 29), kGreen);
}

TEST(DrawPictureTest, DegenerateInputsDrawNothing) {
    const Picture picture = MakePicture(1, 1, {kRed});
    Framebuffer fb(16, 16);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    r.DrawPicture(picture, {0, 0, 8, 8}, Color::White(), Mat4::Scale({0, 1, 1}));
    r.DrawPicture(Picture(), {0, 0, 8, 8});
    r.DrawPicture(picture, {0, 0, 8, 8}, Color::Clear());
    r.DrawPicture(picture, {1e30f, 0, 1e30f, 8});
    r.FillRect({0, 0, 8, 8}, Color::White(), Mat4::Scale({1, 0, 1}));
    EXPECT_EQ(CountNot(fb, kBlack), 0);
}

// ---- 3D drawing ----------------------------------------------------------------------------

constexpr int kViewWidth = 64, kViewHeight = 48;

// A camera at `position` looking down +z.
Mat4 ViewProjection(Vec3 position = Vec3::Zero(), Quat rotation = Quat::Identity(), float nearPlane = 0.3f,
                    float farPlane = 1000.0f) {
    Mat4 view = Mat4::TRS(position, rotation, Vec3::One()).Inverse();
    return Mat4::Perspective(60.0f, float(kViewWidth) / float(kViewHeight), nearPlane, farPlane) * view;
}

MeshOptions Unlit(bool cull = true) {
    MeshOptions o;
    o.lit = false;
    o.cullBackFaces = cull;
    return o;
}

TEST(DrawMeshTest, NearerBoxHidesFartherWhateverTheOrder) {
    const Mesh box = Mesh::Box();
    const Mat4 near = Mat4::Translate({0, 0, 3});
    const Mat4 far = Mat4::TRS({0, 0, 6}, Quat::Identity(), {4, 4, 1});
    for (bool nearFirst : {true, false}) {
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        const Mat4 vp = ViewProjection();
        if (nearFirst) r.DrawMesh(box, near, vp, {1, 0, 0, 1}, Unlit());
        r.DrawMesh(box, far, vp, {0, 1, 0, 1}, Unlit());
        if (!nearFirst) r.DrawMesh(box, near, vp, {1, 0, 0, 1}, Unlit());
        EXPECT_EQ(fb.Pixel(kViewWidth / 2, kViewHeight / 2), kRed) << nearFirst;
        EXPECT_EQ(fb.Pixel(kViewWidth / 2 - 12, kViewHeight / 2), kGreen) << nearFirst;
        EXPECT_LT(fb.Depth(kViewWidth / 2, kViewHeight / 2), fb.Depth(kViewWidth / 2 - 12, kViewHeight / 2));
    }
}

TEST(DrawMeshTest, DepthOptionsSwitchTestAndWrite) {
    const Mesh quad = Mesh::Quad(4, 4);
    const Mat4 vp = ViewProjection();
    const Mat4 near = Mat4::Translate({0, 0, 3}), far = Mat4::Translate({0, 0, 5});
    const int cx = kViewWidth / 2, cy = kViewHeight / 2;

    Framebuffer fb(kViewWidth, kViewHeight);
    Rasterizer r(fb);
    fb.Clear(Color::Black());
    MeshOptions noTest = Unlit();
    noTest.depthTest = false;
    r.DrawMesh(quad, near, vp, {1, 0, 0, 1}, Unlit());
    r.DrawMesh(quad, far, vp, {0, 1, 0, 1}, noTest);
    EXPECT_EQ(fb.Pixel(cx, cy), kGreen);

    fb.Clear(Color::Black());
    MeshOptions noWrite = Unlit();
    noWrite.depthWrite = false;
    r.DrawMesh(quad, near, vp, {1, 0, 0, 1}, noWrite);
    EXPECT_EQ(fb.Depth(cx, cy), Framebuffer::kFarDepth);
    r.DrawMesh(quad, far, vp, {0, 1, 0, 1}, Unlit());
    EXPECT_EQ(fb.Pixel(cx, cy), kGreen);
}

TEST(DrawMeshTest, BackFacesAreCulledOnlyWhenAsked) {
    const Mesh quad = Mesh::Quad(4, 4);
    // Turned half round, the quad shows its back to the camera.
    const Mat4 model = Mat4::TRS({0, 0, 5}, Quat::AngleAxis(180, Vec3::Up()), Vec3::One());
    for (bool cull : {true, false}) {
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawMesh(quad, model, ViewProjection(), Color::White(), Unlit(cull));
        EXPECT_EQ(fb.Pixel(kViewWidth / 2, kViewHeight / 2), cull ? kBlack : kWhite);
    }
}

TEST(DrawMeshTest, TrianglesCrossingTheNearPlaneAreClipped) {
    struct Case {
        const char* name;
        Mesh mesh;
        Mat4 model;
        Vec3 camera;
    };
    // A floor far bigger than the view, with corners behind the camera: only the lower half of
    // the screen can show it, and every row just below the horizon must be filled.
    Mesh triangle;
    triangle.positions = {{-500, 0, -500}, {0, 0, 500}, {500, 0, -500}};
    triangle.indices = {0, 1, 2};
    Mesh inEyePlane;  // one corner right below the eye, in its plane (w = 0)
    inEyePlane.positions = {{0, 0, 0}, {-500, 0, 500}, {500, 0, 500}};
    inEyePlane.indices = {0, 1, 2};
    const Case cases[] = {
        {"plane", Mesh::Plane(1000, 1000), Mat4{}, {0, 1, 0}},
        {"plane, low camera", Mesh::Plane(1000, 1000), Mat4{}, {0, 0.31f, 0}},
        {"triangle", triangle, Mat4{}, {0, 1, 0}},
        {"corner in the eye plane", inEyePlane, Mat4{}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawMesh(c.mesh, c.model, ViewProjection(c.camera), Color::White(), Unlit(false));
        int upper = 0, lowerMissing = 0;
        for (int row = 0; row < kViewHeight; ++row)
            for (int x = 0; x < kViewWidth; ++x) {
                bool drawn = fb.Pixel(x, row) == kWhite;
                bool other = !drawn && !(fb.Pixel(x, row) == kBlack);
                EXPECT_FALSE(other) << c.name;
                if (row < kViewHeight / 2 && drawn) ++upper;
                if (row > kViewHeight / 2 + 1 && !drawn) ++lowerMissing;
            }
        EXPECT_EQ(upper, 0) << c.name;
        EXPECT_EQ(lowerMissing, 0) << c.name;
    }
}

TEST(DrawMeshTest, CameraInsideABoxSeesOnlyBackFaces) {
    const Mesh box = Mesh::Box({10, 10, 10});
    for (bool cull : {true, false}) {
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawMesh(box, Mat4{}, ViewProjection({0.5f, -1, 0.2f}), {0, 0, 1, 1}, Unlit(cull));
        EXPECT_EQ(CountPixels(fb, [](Rgba8 p) { return p == kBlue; }), cull ? 0 : kViewWidth * kViewHeight);
    }
}

TEST(DrawMeshTest, BadIndicesAndEmptyMeshesAreSkipped) {
    Mesh mesh = Mesh::Quad(4, 4);
    mesh.indices.push_back(0);
    mesh.indices.push_back(99);
    mesh.indices.push_back(1);
    mesh.indices.push_back(2);  // a dangling index
    Framebuffer fb(kViewWidth, kViewHeight);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    r.DrawMesh(Mesh{}, Mat4{}, ViewProjection(), Color::White());
    r.DrawMesh(mesh, Mat4::Translate({0, 0, 5}), ViewProjection(), Color::White(), Unlit());
    EXPECT_EQ(fb.Pixel(kViewWidth / 2, kViewHeight / 2), kWhite);
}

TEST(DrawMeshTest, LightingFollowsTheLightDirection) {
    const Mesh quad = Mesh::Quad(4, 4);  // faces -z, toward the camera
    const Mat4 model = Mat4::Translate({0, 0, 5});
    struct Case {
        const char* name;
        bool lit;
        Vec3 lightDirection;
        Rgba8 expected;
    };
    // Ambient 0.2 and a light of intensity 0.5: facing it gives 0.7, facing away only 0.2.
    const Case cases[] = {
        {"unlit", false, {0, 0, 1}, {255, 128, 0, 255}},
        {"facing the light", true, {0, 0, 1}, {179, 89, 0, 255}},
        {"lit from behind", true, {0, 0, -1}, {51, 26, 0, 255}},
        {"grazing", true, {1, 0, 0}, {51, 26, 0, 255}},
    };
    for (const Case& c : cases) {
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        DirectionalLight light;
        light.direction = c.lightDirection;
        light.intensity = 0.5f;
        light.skyAmbient = light.groundAmbient = {0.2f, 0.2f, 0.2f, 1};
        r.SetLight(light);
        MeshOptions options;
        options.lit = c.lit;
        r.DrawMesh(quad, model, ViewProjection(), {1, 0.5f, 0, 1}, options);
        Rgba8 p = fb.Pixel(kViewWidth / 2, kViewHeight / 2);
        EXPECT_NEAR(p.r, c.expected.r, 1) << c.name;
        EXPECT_NEAR(p.g, c.expected.g, 1) << c.name;
        EXPECT_EQ(p.b, 0) << c.name;
    }
}

TEST(DrawMeshTest, VertexColoursMultiplyTheTint) {
    Mesh quad = Mesh::Quad(4, 4);
    quad.colors.assign(quad.VertexCount(), Color{0, 1, 1, 1});
    Framebuffer fb(kViewWidth, kViewHeight);
    fb.Clear(Color::Black());
    Rasterizer r(fb);
    r.DrawMesh(quad, Mat4::Translate({0, 0, 5}), ViewProjection(), {1, 1, 0, 1}, Unlit());
    EXPECT_EQ(fb.Pixel(kViewWidth / 2, kViewHeight / 2), kGreen);
}

TEST(DrawMeshTest, BoundsSkipOnlyMeshesWhollyOutsideTheView) {
    const Mesh sphere = Mesh::Sphere(0.5f, 12);
    const Box3 bounds = sphere.BoundingBox();
    // In view, across each side, off each side, behind the camera and through the near plane.
    const Vec3 places[] = {{0, 0, 4},  {-2.3f, 0, 4}, {2.3f, 0, 4}, {0, 1.8f, 4}, {0, -1.8f, 4},
                           {-4, 0, 4}, {4, 0, 4},     {0, 4, 4},    {0, 0, -3},   {0, 0, 0.4f}};
    const Mat4 vp = ViewProjection();
    for (Vec3 place : places) {
        SCOPED_TRACE(place.x + place.y * 10 + place.z * 100);
        const Mat4 model = Mat4::TRS(place, Quat::Euler(20, 30, 0), {1.5f, 1, 1});
        Framebuffer plain(kViewWidth, kViewHeight), bounded(kViewWidth, kViewHeight);
        plain.Clear(Color::Black());
        bounded.Clear(Color::Black());
        MeshOptions options;
        Rasterizer(plain).DrawMesh(sphere, model, vp, Color::White(), options);
        options.bounds = &bounds;
        Rasterizer(bounded).DrawMesh(sphere, model, vp, Color::White(), options);
        for (int row = 0; row < kViewHeight; ++row)
            for (int x = 0; x < kViewWidth; ++x) {
                ASSERT_EQ(plain.Pixel(x, row), bounded.Pixel(x, row)) << x << "," << row;
                ASSERT_EQ(plain.Depth(x, row), bounded.Depth(x, row)) << x << "," << row;
            }
    }
    // The bounds are trusted: a box off to the side skips a mesh that is in view.
    Framebuffer fb(kViewWidth, kViewHeight);
    fb.Clear(Color::Black());
    const Box3 elsewhere{{20, 0, 0}, {21, 1, 1}};
    MeshOptions options;
    options.bounds = &elsewhere;
    Rasterizer(fb).DrawMesh(sphere, Mat4::Translate({0, 0, 4}), vp, Color::White(), options);
    EXPECT_EQ(CountNot(fb, kBlack), 0);
}

TEST(DrawMeshTest, OpaqueShadingWithDepthWritesMatchesTheBlendingWay) {
    // Opaque triangles writing depth take a four-pixels-at-a-time way; without depth writes the
    // pixels go one by one. Both must cover the same pixels with the same colours, give or take
    // a rounding step, for flat and smooth shading and spans of every length.
    Mesh strip = Mesh::Sphere(0.5f, 10);
    strip.colors.resize(strip.VertexCount());
    for (size_t i = 0; i < strip.colors.size(); ++i)
        strip.colors[i] = {float(i % 7) / 6, float(i % 5) / 4, float(i % 3) / 2, 1};
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth);
        Mesh mesh = strip;
        if (!smooth) mesh.colors.clear();
        MeshOptions options = Unlit();  // without vertex colours every corner has the tint: flat
        const Mat4 model = Mat4::TRS({0.3f, -0.2f, 3}, Quat::Euler(10, 40, 5), {2.5f, 2, 2});
        Framebuffer fast(kViewWidth, kViewHeight), slow(kViewWidth, kViewHeight);
        fast.Clear(Color::Black());
        slow.Clear(Color::Black());
        const Color tint{0.9f, 0.6f, 0.3f, 1};
        Rasterizer(fast).DrawMesh(mesh, model, ViewProjection(), tint, options);
        options.depthWrite = false;
        Rasterizer(slow).DrawMesh(mesh, model, ViewProjection(), tint, options);
        int drawn = 0;
        for (int row = 0; row < kViewHeight; ++row)
            for (int x = 0; x < kViewWidth; ++x) {
                Rgba8 a = fast.Pixel(x, row), b = slow.Pixel(x, row);
                ASSERT_EQ(a == kBlack, b == kBlack) << x << "," << row;
                ASSERT_NEAR(a.r, b.r, 1) << x << "," << row;
                ASSERT_NEAR(a.g, b.g, 1) << x << "," << row;
                ASSERT_NEAR(a.b, b.b, 1) << x << "," << row;
                EXPECT_EQ(a.a, 255);
                if (a != kBlack) {
                    ++drawn;
                    EXPECT_LT(fast.Depth(x, row), Framebuffer::kFarDepth);
                }
            }
        EXPECT_GT(drawn, 500);
    }
}

TEST(MeshTest, BoundingBoxHoldsEveryPosition) {
    const Mesh capsule = Mesh::Capsule(0.5f, 2.0f, 8);
    const Box3 box = capsule.BoundingBox();
    EXPECT_NEAR(box.min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(box.max.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 0.5f, 1e-5f);
    for (Vec3 p : capsule.positions) {
        EXPECT_GE(p.x, box.min.x);
        EXPECT_GE(p.z, box.min.z);
        EXPECT_LE(p.x, box.max.x);
        EXPECT_LE(p.z, box.max.z);
    }
    const Box3 empty = Mesh{}.BoundingBox();
    EXPECT_EQ(empty.min.x, 0);
    EXPECT_EQ(empty.max.z, 0);
}

TEST(DrawMeshTest, TexturedQuadIsUprightAndPerspectiveCorrect) {
    // Top row red, green; bottom row blue, white: seen from the front, not mirrored.
    const Picture picture = MakePicture(2, 2, {kRed, kGreen, kBlue, kWhite});
    const Mesh quad = Mesh::Quad(4, 4);
    MeshOptions options = Unlit();
    options.texture = &picture;
    options.sampling = Sampling::Nearest;
    const Mat4 vp = ViewProjection();
    // Facing the camera every corner has the same w; without depth writes that takes the
    // affine way, which must agree.
    for (bool depthWrite : {true, false}) {
        SCOPED_TRACE(depthWrite);
        options.depthWrite = depthWrite;
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawMesh(quad, Mat4::Translate({0, 0, 4}), vp, Color::White(), options);
        const int cx = kViewWidth / 2, cy = kViewHeight / 2;
        EXPECT_EQ(fb.Pixel(cx - 4, cy - 4), kRed);
        EXPECT_EQ(fb.Pixel(cx + 4, cy - 4), kGreen);
        EXPECT_EQ(fb.Pixel(cx - 4, cy + 4), kBlue);
        EXPECT_EQ(fb.Pixel(cx + 4, cy + 4), kWhite);

        // UVs past 1 repeat the texture: twice across, the quarter just above and left of the
        // centre shows the bottom-right texel of a tile, the one to the right its bottom left.
        Mesh tiled = quad;
        for (Vec2& uv : tiled.uvs) uv = uv * 2.0f;
        fb.Clear(Color::Black());
        r.DrawMesh(tiled, Mat4::Translate({0, 0, 4}), vp, Color::White(), options);
        EXPECT_EQ(fb.Pixel(cx - 4, cy - 4), kWhite);
        EXPECT_EQ(fb.Pixel(cx + 4, cy - 4), kBlue);
    }
    options.depthWrite = true;
    {
        // Turned away on one side, the quad's centre line (u = 0.5) still lands on the projected
        // centre; interpolating without perspective would move it toward the far side.
        const Mat4 model = Mat4::TRS({0, 0, 4}, Quat::AngleAxis(60, Vec3::Up()), {2, 1, 1});
        Framebuffer fb(kViewWidth, kViewHeight);
        fb.Clear(Color::Black());
        Rasterizer r(fb);
        r.DrawMesh(quad, model, vp, Color::White(), options);
        Vec3 centre = (vp * model).MultiplyPoint({0, 0, 0});
        float centreX = (centre.x * 0.5f + 0.5f) * float(kViewWidth);
        const int row = kViewHeight / 2 - 3;  // upper half: red on the left, green on the right
        EXPECT_EQ(fb.Pixel(int(std::floor(centreX)) - 1, row), kRed);
        EXPECT_EQ(fb.Pixel(int(std::floor(centreX)) + 1, row), kGreen);
    }
}

TEST(DrawMeshTest, SpritesWithoutDepthWritesStillHideBehindWrittenDepth) {
    const Picture picture(2, 2, kRed);
    const Mesh quad = Mesh::Quad(4, 4);
    MeshOptions sprite = Unlit(false);
    sprite.texture = &picture;
    sprite.depthWrite = false;
    const Mat4 vp = ViewProjection();
    const int cx = kViewWidth / 2, cy = kViewHeight / 2;
    Framebuffer fb(kViewWidth, kViewHeight);
    Rasterizer r(fb);

    fb.Clear(Color::Black());
    EXPECT_TRUE(fb.DepthCleared());
    r.DrawMesh(quad, Mat4::Translate({0, 0, 5}), vp, Color::White(), sprite);
    EXPECT_EQ(fb.Pixel(cx, cy), kRed);
    EXPECT_TRUE(fb.DepthCleared());

    fb.Clear(Color::Black());
    r.DrawMesh(Mesh::Quad(1, 1), Mat4::Translate({0, 0, 3}), vp, {0, 1, 0, 1}, Unlit());
    EXPECT_FALSE(fb.DepthCleared());
    r.DrawMesh(quad, Mat4::Translate({0, 0, 5}), vp, Color::White(), sprite);
    EXPECT_EQ(fb.Pixel(cx, cy), kGreen);         // behind the nearer quad
    EXPECT_EQ(fb.Pixel(cx + 12, cy + 8), kRed);  // beside it
    fb.ClearDepth();
    EXPECT_TRUE(fb.DepthCleared());
}

// ---- The texel cache -----------------------------------------------------------------------

// Colours and alphas that differ from texel to texel, transparent and opaque ones among them.
Picture Pattern(int width, int height) {
    Picture picture(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t alpha = (x + row) % 5 == 0 ? 0 : (x * 3 + row) % 4 == 0 ? 128 : 255;
            if (row < height / 2) alpha = 255;  // rows wholly opaque too
            picture.At(x, row) = {uint8_t(x * 37), uint8_t(row * 53), uint8_t((x ^ row) * 11), alpha};
        }
    return picture;
}

// Draws a set of pictures, quads and sprites of every kind, over a patterned background, with a
// Rasterizer or into a FrameList (they take the same calls; a frame list's meshes must last until
// it is drawn).
template <class Drawer> void DrawMixedScene(Drawer& r, const Picture& picture) {
    static const Mesh wide = Mesh::Quad(3, 2), square = Mesh::Quad(2, 2);
    r.Clear({0.2f, 0.3f, 0.4f, 1});
    r.DrawPicture(picture, {3.25f, 2.5f, 70, 40});
    r.DrawPicture(picture, {10, 30, 33, 17}, {1, 0.5f, 0.25f, 0.75f}, Mat4{}, {0.25f, 0, 0.5f, 1});
    r.DrawPicture(picture, {60, 10, 40, 40}, Color::White(), RotationZ(20), Rasterizer::kFullUv, Sampling::Nearest);
    r.DrawPicture(picture, {-20, 50, 200, 12}, {1, 1, 1, 0.5f});
    r.FillRect({5, 5, 50, 20}, {0, 1, 0, 0.5f});
    MeshOptions sprite = Unlit(false);
    sprite.texture = &picture;
    sprite.depthWrite = false;
    const Mat4 vp = ViewProjection();
    r.DrawMesh(wide, Mat4::Translate({0.3f, 0.1f, 4}), vp, {1, 1, 1, 0.8f}, sprite);
    sprite.sampling = Sampling::Nearest;
    r.DrawMesh(square, Mat4::Translate({-1.2f, -0.4f, 5}), vp, Color::White(), sprite);
}

TEST(TexelCacheTest, CachedDrawingMatchesDrawingDirectly) {
    const Picture picture = Pattern(23, 17);
    Framebuffer direct(120, 70), cached(120, 70);
    Rasterizer plain(direct);
    DrawMixedScene(plain, picture);

    TexelCache cache;
    cache.Reserve(size_t(cached.Width()) * size_t(cached.Height()));
    Rasterizer withCache(cached);
    withCache.SetTexelCache(&cache);
    for (int pass = 0; pass < 3; ++pass) {  // stored, then found
        DrawMixedScene(withCache, picture);
        int differing = 0;
        for (int row = 0; row < direct.Height(); ++row)
            for (int x = 0; x < direct.Width(); ++x)
                if (!(direct.Pixel(x, row) == cached.Pixel(x, row))) ++differing;
        EXPECT_EQ(differing, 0) << "pass " << pass;
    }
}

// The test for lying past a distance along the view (the fog's start) decides as the division
// it stands in for, next to its limit, at the ends of the floats and at random.
TEST(FartherThanTest, DecidesAsTheDivisionDoes) {
    constexpr float kInf = std::numeric_limits<float>::infinity(), kNan = std::numeric_limits<float>::quiet_NaN();
    const float distances[] = {45, 0.3f, 1e-3f, 7e30f, 1e-40f, 0, -0.0f, -2, kInf, kNan};
    uint32_t seed = 12345;
    for (float distance : distances) {
        const FartherThan farther(distance);
        std::vector<float> points = {
            0, -0.0f, -1, kInf, -kInf, kNan, std::numeric_limits<float>::denorm_min(), 1e-30f, 3.4e38f, 1 / 45.0f};
        float near = distance > 0 ? 1 / distance : 1.0f;
        for (int i = 0; i < 8; ++i) near = std::nextafter(near, 0.0f);
        for (int i = 0; i < 16; ++i, near = std::nextafter(near, kInf)) points.push_back(near);
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            points.push_back(std::ldexp(float(seed >> 8) / float(1 << 24), int(seed % 40) - 30));
        }
        for (float invW : points) EXPECT_EQ(farther(invW), 1.0f / invW > distance) << distance << " " << invW;
    }
}

// ---- Drawing in bands over threads ----------------------------------------------------------

int DifferingPixels(const Framebuffer& a, const Framebuffer& b) {
    int differing = 0;
    for (int row = 0; row < a.Height(); ++row)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Pixel(x, row) == b.Pixel(x, row))) ++differing;
    return differing;
}

// The mixed scene with lit, flat, translucent and near-clipped meshes over it.
template <class Drawer> void DrawBandedScene(Drawer& r, const Picture& picture) {
    static const Mesh sphere = Mesh::Sphere(0.8f, 12), tall = Mesh::Box({1, 3, 1}), floor = Mesh::Box({4, 0.5f, 20});
    DrawMixedScene(r, picture);
    const Mat4 vp = ViewProjection();
    r.DrawMesh(sphere, Mat4::Translate({-0.5f, 0.3f, 4}), vp, {1, 0.8f, 0.6f, 1});
    r.DrawMesh(tall, Mat4::TRS({0.6f, 0, 3.5f}, Quat::Euler({20, 30, 0}), Vec3::One()), vp, {0.2f, 0.9f, 0.3f, 1},
               Unlit());
    r.DrawMesh(floor, Mat4::Translate({0, -1, 5}), vp, {0.5f, 0.5f, 0.9f, 0.6f}, Unlit(false));
}

// Draws `scene` with one rasterizer, then through the software device with 1 to 4 and 8 threads,
// twice each (the second frame through the bands' filled texel caches and the room kept), and
// expects the same pixels and depth state.
template <class Scene>
void ExpectDeviceDrawsWhatOneRasterizerDraws(int width, int height, const DirectionalLight& light, Scene&& scene) {
    Framebuffer direct(width, height);
    Rasterizer plain(direct);
    plain.SetLight(light);
    scene(plain);
    for (int threads : {1, 2, 3, 4, 8}) {  // 8: bands past the sixteenth
        SoftwareDevice device;
        device.SetThreads(threads);
        FrameList list;
        for (int frame = 0; frame < 2; ++frame) {
            list.Begin(width, height, light);
            scene(list);
            list.End();
            device.Submit(list);
            const Framebuffer* banded = device.ReadFrame();
            ASSERT_NE(banded, nullptr);
            EXPECT_EQ(DifferingPixels(direct, *banded), 0) << threads << " threads, frame " << frame;
            EXPECT_EQ(banded->DepthCleared(), direct.DepthCleared());
        }
    }
}

// The software device: the frame list's meshes projected, then everything drawn with the rows
// split over threads, byte for byte what one rasterizer draws.
TEST(SoftwareDeviceTest, RowsSplitOverThreadsDrawWhatOneRasterizerDraws) {
    const Picture picture = Pattern(23, 17);
    // An odd height, so the bands are not all the same size.
    ExpectDeviceDrawsWhatOneRasterizerDraws(120, 71, DirectionalLight{}, [&](auto& r) { DrawBandedScene(r, picture); });
}

// Thin upright triangles side by side, each with one corner behind the camera: the near plane
// cuts each into two.
Mesh NearCutFan(int count) {
    Mesh fan;
    for (int i = 0; i < count; ++i) {
        const float x = -3.0f + 6.0f * float(i) / float(count);
        const auto first = uint32_t(fan.positions.size());
        fan.positions.insert(fan.positions.end(), {{x, -0.8f, -1.0f}, {x + 0.02f, -0.8f, 6.0f}, {x, 0.2f, 6.0f}});
        fan.indices.insert(fan.indices.end(), {first, first + 1, first + 2});
    }
    return fan;
}

// Many meshes of every kind with quads between them, lit and fogged, over a floor that the near,
// far and side planes cut, and a fan whose triangles the near plane cuts into more than it has:
// the device shares the meshes' vertex work out over its threads in runs (a run that comes to
// more triangles than it has room for is projected again) and must still draw them in order.
template <class Drawer> void DrawCrowdedScene(Drawer& r, const Picture& picture) {
    static const Mesh sphere = Mesh::Sphere(0.4f, 10), box = Mesh::Box({0.6f, 0.6f, 0.6f}), quad = Mesh::Quad(1, 1),
                      floor = Mesh::Plane(4000, 4000), fan = NearCutFan(200);
    const Mat4 vp = ViewProjection({0, 0.5f, 0}, Quat::Euler({8, 0, 0}), 0.3f, 40.0f);
    r.Clear({0.5f, 0.6f, 0.7f, 1});
    r.DrawMesh(floor, Mat4::Translate({0, -1.5f, 0}), vp, {0.4f, 0.8f, 0.3f, 1}, MeshOptions{});
    r.DrawMesh(fan, Mat4{}, vp, {0.9f, 0.4f, 0.2f, 0.7f}, Unlit(false));
    MeshOptions textured;
    textured.texture = &picture;
    for (int i = 0; i < 60; ++i) {
        const Vec3 at{float(i % 7) - 3.0f, float(i % 3) * 0.5f - 0.5f, 2.0f + float(i) * 0.5f};
        const Color tint{0.3f + 0.01f * float(i), 0.8f, 0.5f, i % 5 == 4 ? 0.6f : 1.0f};
        if (i % 3 == 0)
            r.DrawMesh(sphere, Mat4::Translate(at), vp, tint, MeshOptions{});
        else if (i % 3 == 1)
            r.DrawMesh(box, Mat4::TRS(at, Quat::Euler({float(i) * 7, float(i) * 11, 0}), Vec3::One()), vp, tint,
                       Unlit());
        else
            r.DrawMesh(quad, Mat4::Translate(at), vp, tint, textured);
        if (i % 16 == 0) r.FillRect({float(i), 4, 30, 9}, {1, 0, 0, 0.4f});
    }
    r.DrawPicture(picture, {10, 50, 40, 20}, {1, 1, 1, 0.7f});
}

TEST(SoftwareDeviceTest, MeshesProjectedOverThreadsDrawWhatOneRasterizerDraws) {
    const Picture picture = Pattern(23, 17);
    DirectionalLight light;
    light.fog = {0.6f, 0.6f, 0.7f, 1};
    light.fogStart = 5;
    light.fogEnd = 30;
    ExpectDeviceDrawsWhatOneRasterizerDraws(130, 97, light, [&](auto& r) { DrawCrowdedScene(r, picture); });
    // Large enough that its bands are cut for the cache: one thread draws several in turn.
    ExpectDeviceDrawsWhatOneRasterizerDraws(400, 301, light, [&](auto& r) { DrawCrowdedScene(r, picture); });
}

TEST(TexelCacheTest, AChangedPictureIsSampledAgain) {
    Picture picture(4, 4, kRed);
    Framebuffer fb(64, 8);
    TexelCache cache;
    cache.Reserve(size_t(fb.Width()) * size_t(fb.Height()));
    Rasterizer r(fb);
    r.SetTexelCache(&cache);
    r.DrawPicture(picture, {0, 0, 64, 8});
    EXPECT_EQ(fb.Pixel(40, 4), kRed);
    const uint64_t before = picture.Version();
    picture.Fill(kBlue);
    EXPECT_NE(picture.Version(), before);
    r.DrawPicture(picture, {0, 0, 64, 8});
    EXPECT_EQ(fb.Pixel(40, 4), kBlue);
    picture.At(3, 2) = kGreen;
    r.DrawPicture(picture, {0, 0, 64, 8}, Color::White(), Mat4{}, Rasterizer::kFullUv, Sampling::Nearest);
    EXPECT_EQ(fb.Pixel(63, 4), kGreen);
    // A copy holds the same pixels, so it may share what was stored.
    Picture copy = picture;
    EXPECT_EQ(copy.Version(), picture.Version());
}

TEST(TexelCacheTest, AFullCacheStartsOverAndStillDrawsRight) {
    const Picture picture = Pattern(31, 9);
    Framebuffer direct(96, 64), cached(96, 64);
    TexelCache cache;
    cache.Reserve(200, 1);  // a few rows only
    Rasterizer plain(direct), withCache(cached);
    withCache.SetTexelCache(&cache);
    for (int pass = 0; pass < 2; ++pass) {
        DrawMixedScene(plain, picture);
        DrawMixedScene(withCache, picture);
        // Rows longer than the whole cache are drawn directly.
        plain.DrawPicture(picture, {0, 0, 96, 64}, {1, 1, 1, 0.5f});
        withCache.DrawPicture(picture, {0, 0, 96, 64}, {1, 1, 1, 0.5f});
        for (int row = 0; row < direct.Height(); ++row)
            for (int x = 0; x < direct.Width(); ++x)
                ASSERT_EQ(direct.Pixel(x, row), cached.Pixel(x, row)) << x << "," << row << " pass " << pass;
    }
}

// ---- Mesh builders -------------------------------------------------------------------------

TEST(MeshTest, PrimitivesAreClosedOutwardAndSizedLikeTheirDefaults) {
    struct Case {
        const char* name;
        Mesh mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", Mesh::Box(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"box 2x3x4", Mesh::Box({2, 3, 4}), {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"sphere", Mesh::Sphere(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", Mesh::Capsule(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"short capsule", Mesh::Capsule(0.5f, 0.5f), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", Mesh::Cylinder(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", Mesh::Plane(), {-5, 0, -5}, {5, 0, 5}},
        {"quad", Mesh::Quad(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    constexpr float kTolerance = 1e-4f;
    for (const Case& c : cases) {
        const Mesh& m = c.mesh;
        ASSERT_GT(m.TriangleCount(), 0u) << c.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        ASSERT_EQ(m.normals.size(), m.VertexCount()) << c.name;
        ASSERT_EQ(m.uvs.size(), m.VertexCount()) << c.name;
        Vec3 lo = m.positions[0], hi = m.positions[0];
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            Vec3 p = m.positions[i];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            EXPECT_NEAR(m.normals[i].Length(), 1.0f, kTolerance) << c.name;
            EXPECT_GE(m.uvs[i].x, 0.0f);
            EXPECT_LE(m.uvs[i].y, 1.0f);
        }
        EXPECT_NEAR(Distance(lo, c.min), 0.0f, kTolerance) << c.name;
        EXPECT_NEAR(Distance(hi, c.max), 0.0f, kTolerance) << c.name;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(m.indices[t], m.VertexCount());
            ASSERT_LT(m.indices[t + 1], m.VertexCount());
            ASSERT_LT(m.indices[t + 2], m.VertexCount());
            Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
            Vec3 face = Cross(b - a, d - a);
            Vec3 normal = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
            EXPECT_GT(face.Length(), 0.0f) << c.name << " triangle " << t / 3 << " is degenerate";
            EXPECT_GT(Dot(face, normal), 0.0f) << c.name << " triangle " << t / 3 << " faces inward";
        }
    }
    EXPECT_EQ(Mesh::Quad().normals[0], (Vec3{0, 0, -1}));
    EXPECT_EQ(Mesh::Plane().normals[0], (Vec3{0, 1, 0}));
}

// ---- Text ----------------------------------------------------------------------------------

// Text as the renderer draws it: into a frame list over black, drawn by the software device,
// the pixels then copied into `fb`.
void DrawTextOnBlack(const Font& font, Framebuffer& fb, std::string_view text, Rect box, float size,
                     const TextStyle& style = {}, const Mat4& transform = Mat4{}) {
    FrameList list;
    list.Begin(fb.Width(), fb.Height());
    list.Clear(Color::Black());
    font.DrawText(list, text, box, size, Color::White(), style, transform);
    list.End();
    SoftwareDevice device;
    device.Submit(list);
    const Framebuffer* drawn = device.ReadFrame();
    ASSERT_NE(drawn, nullptr);
    for (int row = 0; row < fb.Height(); ++row)
        for (int x = 0; x < fb.Width(); ++x) fb.SetPixel(x, row, drawn->Pixel(x, row));
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(font.Load(std::string(TEST_CONTENT_DIR) + "/" + Font::kContentPath));
        fb.Resize(200, 100);
        fb.Clear(Color::Black());
    }
    Bounds Draw(std::string_view text, Rect box, TextStyle style = {}, float size = 16) {
        DrawTextOnBlack(font, fb, text, box, size, style);
        return InkBounds(fb, kBlack);
    }
    Font font;
    Framebuffer fb;
};

TEST_F(FontTest, TextDrawsInsideItsBoxOnly) {
    const Rect box{20, 30, 120, 40};
    Bounds b = Draw("Hello, World", box);
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.left, 20);
    EXPECT_LE(b.right, 139);
    EXPECT_GE(b.top, 30);
    EXPECT_LE(b.bottom, 69);
    EXPECT_GT(CountNot(fb, kBlack), 50);
}

TEST_F(FontTest, AlignmentMovesTheInkWithinTheBox) {
    const Rect box{10, 10, 180, 80};
    struct Case {
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {
        {HAlign::Left, VAlign::Top}, {HAlign::Center, VAlign::Middle}, {HAlign::Right, VAlign::Bottom}};
    Bounds previous;
    for (const Case& c : cases) {
        TextStyle style;
        style.horizontal = c.h;
        style.vertical = c.v;
        Bounds b = Draw("Mid", box, style);
        ASSERT_FALSE(b.Empty());
        EXPECT_GE(b.left, 10);
        EXPECT_LE(b.right, 189);
        EXPECT_GE(b.top, 10);
        EXPECT_LE(b.bottom, 89);
        if (!previous.Empty()) {
            EXPECT_GT(b.left, previous.left + 40);
            EXPECT_GT(b.top, previous.top + 20);
        }
        previous = b;
    }
    // Centred text has as much room on both sides, to a pixel or two of side bearing.
    TextStyle centred;
    centred.horizontal = HAlign::Center;
    Bounds b = Draw("Mid", box, centred);
    EXPECT_NEAR(b.left - 10, 189 - b.right, 3);
}

TEST_F(FontTest, MeasureFollowsLinesAndWidths) {
    const float line = font.LineHeight(16);
    EXPECT_GT(line, 16.0f);
    EXPECT_LT(line, 24.0f);
    Vec2 one = font.MeasureText("Hello", 16);
    Vec2 two = font.MeasureText("Hello\nHello, World", 16);
    EXPECT_FLOAT_EQ(one.y, line);
    EXPECT_FLOAT_EQ(two.y, 2 * line);
    EXPECT_GT(two.x, one.x);
    EXPECT_LT(font.MeasureText("ii", 16).x, font.MeasureText("WW", 16).x);
    EXPECT_FLOAT_EQ(font.MeasureText("Hello", 32).x, 2 * one.x);  // em-scaled, to rounding
    EXPECT_EQ(font.MeasureText("", 16), (Vec2{}));
    EXPECT_FLOAT_EQ(font.MeasureText("a\n", 16).y, 2 * line);

    // Wrapping breaks between words; a word wider than the line is cut.
    Vec2 wrapped = font.MeasureText("one two three four", 16, 60);
    EXPECT_GE(wrapped.y, 3 * line);
    EXPECT_LE(wrapped.x, 60.0f);
    EXPECT_FLOAT_EQ(font.MeasureText("one two", 16, 1000).y, line);
    EXPECT_GT(font.MeasureText("abcdefghijklmnop", 16, 30).y, line);
}

TEST_F(FontTest, DrawnLinesMatchTheMeasure) {
    Vec2 size = font.MeasureText("Hello\nWorld", 20);
    Bounds b = Draw("Hello\nWorld", {0, 0, 200, 100}, {}, 20);
    ASSERT_FALSE(b.Empty());
    EXPECT_LE(b.right + 1, int(std::ceil(size.x)) + 1);
    EXPECT_LE(b.bottom + 1, int(std::ceil(size.y)));
    EXPECT_GT(b.bottom - b.top, int(size.y * 0.6f));  // two lines of ink, not one
}

TEST_F(FontTest, ClippingCutsGlyphsAtTheBox) {
    const Rect box{20, 20, 30, 8};  // smaller than the text
    TextStyle style;
    style.clip = true;
    Bounds b = Draw("Clipped text", box, style, 20);
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.left, 20);
    EXPECT_LE(b.right, 49);
    EXPECT_GE(b.top, 20);
    EXPECT_LE(b.bottom, 27);
    style.clip = false;
    Bounds overflow = Draw("Clipped text", box, style, 20);
    EXPECT_GT(overflow.right, 49);
}

TEST_F(FontTest, Latin1IsDrawnAndOtherCharactersStandInAsQuestionMarks) {
    const Rect box{10, 10, 100, 40};
    Draw("\xC3\xA9", box);  // e with acute accent
    int accented = CountNot(fb, kBlack);
    Picture accentedInk = fb.Pixels();
    Draw("?", box);
    Picture question = fb.Pixels();
    EXPECT_GT(accented, 0);
    Draw("\xE2\x82\xAC", box);  // the euro sign, beyond U+00FF
    int same = 0;
    for (int row = 0; row < fb.Height(); ++row)
        for (int x = 0; x < fb.Width(); ++x) same += fb.Pixel(x, row) == question.At(x, row);
    EXPECT_EQ(same, fb.Width() * fb.Height());
    int differs = 0;
    for (int row = 0; row < fb.Height(); ++row)
        for (int x = 0; x < fb.Width(); ++x) differs += !(accentedInk.At(x, row) == question.At(x, row));
    EXPECT_GT(differs, 0);
    Draw("\xFF\xC3", box);  // broken UTF-8 draws something harmless
}

TEST_F(FontTest, RotatedTextTurnsWithItsTransform) {
    Framebuffer tall(100, 200);
    DrawTextOnBlack(font, tall, "Rotated", {0, 0, 120, 20}, 16, {}, Mat4::Translate({50, 40, 0}) * RotationZ(90));
    Bounds b = InkBounds(tall, kBlack);
    ASSERT_FALSE(b.Empty());
    EXPECT_GT(b.bottom - b.top, 2 * (b.right - b.left));  // runs down the screen
    EXPECT_LE(b.right, 50);
    EXPECT_GE(b.top, 40);
}

// A copy cut short (a partial copy, a disk error) or with a table record pointing outside the
// file is refused with a reason, never read past its end.
TEST(FontMissingTest, DamagedFontsAreRefusedWithTheirReason) {
    const std::string real = std::string(TEST_CONTENT_DIR) + "/" + Font::kContentPath;
    std::ifstream in(real, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 400000u);
    auto withRecord = [&](size_t field, uint32_t value) {  // field of the first table record
        std::string s = whole;
        for (int b = 0; b < 4; ++b) s[12 + field + size_t(b)] = char(value >> (24 - 8 * b));
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    };
    const std::string firstTag = whole.substr(12, 4);
    const Case cases[] = {
        {"11 bytes", whole.substr(0, 11), "not a usable font: shorter than a font's header"},
        {"the directory cut", whole.substr(0, 40),
         "not a usable font: its table directory runs past the end of the file"},
        {"1,000 bytes", whole.substr(0, 1000), ""},
        {"5,000 bytes", whole.substr(0, 5000), ""},
        {"50,000 bytes", whole.substr(0, 50000), ""},
        {"400,000 bytes", whole.substr(0, 400000), ""},
        {"one byte short", whole.substr(0, whole.size() - 1), ""},
        {"a table beyond the end", withRecord(8, 0xFFFFFFF0u),
         "not a usable font: table " + firstTag + " runs past the end of the file"},
        {"a table longer than the file", withRecord(12, 0x7FFFFFFFu),
         "not a usable font: table " + firstTag + " runs past the end of the file"},
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / ("font-cut-" + std::to_string(getpid()) + ".ttf")).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Font font;
        std::string why;
        EXPECT_FALSE(font.Load(path, &why));
        EXPECT_FALSE(font.Loaded());
        if (c.why.empty())
            EXPECT_EQ(why.rfind("not a usable font: ", 0), 0u) << why;
        else
            EXPECT_EQ(why, c.why);
        EXPECT_EQ(font.LineHeight(12), 0.0f);
    }
    std::filesystem::remove(path);
}

TEST(FontMissingTest, MissingFontLoadsFalseAndDrawsNothing) {
    Font font;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
    EXPECT_FALSE(font.Loaded());
    Font notAFont;
    EXPECT_FALSE(notAFont.Load("/dev/null"));
    Framebuffer fb(50, 20);
    DrawTextOnBlack(font, fb, "Hello", {0, 0, 50, 20}, 12);
    EXPECT_EQ(CountNot(fb, kBlack), 0);
    EXPECT_EQ(font.MeasureText("Hello", 12), (Vec2{}));
    EXPECT_EQ(font.LineHeight(12), 0.0f);
}

}  // namespace
}  // namespace rt
