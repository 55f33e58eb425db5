// The gallery on a dense screen: its units are the engine's density-independent units, so on a
// phone's page at a pixel ratio of 3 a picture, a drag and the Previous / Next buttons are three
// times as many screen pixels as the same numbers at a ratio of 1, and every number the
// scripts keep (rectangles, drag widths, positions, the displays' transforms) is the one they
// keep at a ratio of 1 on a screen of the same size in units.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GalleryFixture.h"
#include "gallery/SwipeControlCore.h"
#include "gallery/Units.h"
#include "gallery/second/Example3DObjects.h"
#include "gallery/second/SwipeControl.h"

namespace {

class DensityTest : public gallery_test::GalleryFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // A 960 x 540 page at a pixel ratio of 3: 2880 x 1620 screen pixels.
    static constexpr float kRatio = 3;
    void Phone() {
        SetScreen(2880, 1620);
        engine().SetPixelRatio(kRatio);
    }
    // At a ratio of 3 on the phone, or at 1 on a screen of the phone's size in units.
    gallery::SwipeControlCore& LoadDisplay(bool dense = true) {
        if (dense)
            Phone();
        else
            SetScreen(960, 540);
        const std::string set = GetParam();
        LoadJson(R"({"version":1,"objects":[{"name":"Gallery","components":[{"type":")" + set +
                 R"(.SwipeControl"},{"type":")" + set +
                 R"(.ImageDisplay","img":["a","b","c"],"imgSize":[140,100]}]}]})");
        RunFor(0.3f);
        return *dynamic_cast<gallery::SwipeControlCore*>(Obj("Gallery")->components()[0].get());
    }
};

TEST_P(DensityTest, PictureIsDrawnInUnitsAndCentredOnTheScreen) {
    gallery::SwipeControlCore& c = LoadDisplay();
    // Centred on the screen in units, (960 / 2, 540 / 2), and drawn three times as large.
    EXPECT_EQ(c.matrix, rt::Mat4::Translate({480, 270, 0}));
    EXPECT_EQ(c.partWidth, 140);
    auto tex = Textures();
    ASSERT_FALSE(tex.empty());
    EXPECT_EQ(tex[0]->rect, (rt::Rect{-70, -50, 140, 100}));
    rt::Vec3 topLeft = tex[0]->matrix.MultiplyPoint3x4({-70, -50, 0});
    rt::Vec3 bottomRight = tex[0]->matrix.MultiplyPoint3x4({70, 50, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 1230);
    EXPECT_FLOAT_EQ(topLeft.y, 660);
    EXPECT_FLOAT_EQ(bottomRight.x - topLeft.x, 420);  // 140 units, 420 pixels
    EXPECT_FLOAT_EQ(bottomRight.y - topLeft.y, 300);
}

TEST_P(DensityTest, DragsAndTapsInUnitsGoAsAtRatioOne) {
    // The same drag and taps, in units, on the phone and on a plain screen of its size in units.
    struct Step {
        float smooth;
        int current;
    };
    auto play = [&](bool dense) {
        SetUp();
        gallery::SwipeControlCore& c = LoadDisplay(dense);
        std::vector<Step> steps;
        auto note = [&] { steps.push_back({c.smoothValue, c.currentValue}); };
        // 140 units to the left (420 pixels on the phone), held, let go; then a tap on the
        // picture's right half.
        PointerDown(528, 270);
        note();
        for (float x = 498; x >= 388; x -= 22) {
            PointerMove(x, 270);
            note();
        }
        PointerUp(388, 270);
        note();
        RunFor(1.0f);
        note();
        PointerDown(510, 270);
        PointerUp(510, 270);
        RunFor(1.0f);
        note();
        return steps;
    };
    std::vector<Step> dense = play(true), plain = play(false);
    ASSERT_EQ(dense.size(), plain.size());
    for (size_t i = 0; i < dense.size(); ++i) {
        EXPECT_EQ(dense[i].smooth, plain[i].smooth) << "step " << i;
        EXPECT_EQ(dense[i].current, plain[i].current) << "step " << i;
    }
    // The drag moved a whole picture width in units: one value, then the tap one more.
    EXPECT_FLOAT_EQ(dense[6].smooth, 1.0f);
    EXPECT_EQ(dense.back().current, std::min(dense[dense.size() - 2].current + 1, 2));
    EXPECT_GE(dense[dense.size() - 2].current, 1);
}

INSTANTIATE_TEST_SUITE_P(BothSets, DensityTest, testing::Values("gallery", "gallery2"));

class DensityExamplesTest : public gallery_test::GalleryFixture {};

TEST_F(DensityExamplesTest, PreviousAndNextKeepTheirRectanglesAndGrowOnTheScreen) {
    SetScreen(2880, 1620);
    engine().SetPixelRatio(3);
    LoadJson(R"({"version":1,"objects":[{"name":"Ctrl","components":[{"type":"gallery2.SwipeControl",
        "skipAutoSetup":true,"maxValue":2},
        {"type":"gallery2.ExamplePrevNext"}]}]})");
    auto* c = Comp<gallery2::SwipeControl>("Ctrl");
    c->matrix = rt::Mat4::Translate({480, 270, 0});
    Frame();
    auto buttons = Commands(rt::GuiCommandKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->rect, (rt::Rect{70, 95, 80, 30}));
    rt::Vec3 a = buttons[1]->matrix.MultiplyPoint3x4({70, 95, 0});
    rt::Vec3 b = buttons[1]->matrix.MultiplyPoint3x4({150, 125, 0});
    EXPECT_FLOAT_EQ(b.x - a.x, 240);  // 80 units: 80 CSS pixels, 240 screen pixels
    EXPECT_FLOAT_EQ(b.y - a.y, 90);
    // Pressed where it shows: (480 + 110, 270 + 110) units.
    input().QueuePointerDown({590 * 3, 1620 - 380 * 3});
    Frame();
    input().QueuePointerUp({590 * 3, 1620 - 380 * 3});
    Frame();
    Frame();
    EXPECT_EQ(c->currentValue, 1);
}

TEST_F(DensityExamplesTest, RowOfObjectsSpansTheScreenInUnits) {
    SetScreen(2000, 1600);
    engine().SetPixelRatio(2);
    LoadJson(R"({"version":1,"objects":[{"name":"Row","components":[{"type":"gallery2.Example3DObjects",
        "obj":["A","B","C","D","E"],"minXPos":0,"maxXPos":115}]},
        {"name":"A"},{"name":"B"},{"name":"C"},{"name":"D"},{"name":"E"}]})");
    Frame();
    auto* row = Comp<gallery2::Example3DObjects>("Row");
    ASSERT_TRUE(row->swipeCtrl);
    EXPECT_EQ(row->swipeCtrl->partWidth, 250);  // 1000 units / 4
    EXPECT_EQ(row->swipeCtrl->mouseRect, (rt::Rect{0, 0, 1000, 800}));
}

// A unit is the screen's density-independent unit, but never so large that the gallery's
// 960 x 540 layout no longer fits the screen, and never smaller than a pixel.
TEST_F(DensityExamplesTest, UnitsGrowWithDensityUpToTheLayoutsFit) {
    struct Case {
        int width, height;
        float pixelRatio, unit;
    } cases[] = {
        {960, 540, 1, 1},
        {1920, 1080, 1, 1},
        {480, 270, 1, 1},
        {2880, 1620, 3, 3},
        {2532, 1170, 3, 1170.0f / 540},
        {2960, 1440, 4, 1440.0f / 540},
        {2048, 1536, 2, 2},
        {1280, 720, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        engine().SetPixelRatio(c.pixelRatio);
        gallery::Units u = gallery::ScreenUnits(engine());
        EXPECT_FLOAT_EQ(u.ratio, c.unit) << c.width << " x " << c.height << " at " << c.pixelRatio;
        EXPECT_FLOAT_EQ(u.width * u.ratio, float(c.width));
    }
}

}  // namespace
