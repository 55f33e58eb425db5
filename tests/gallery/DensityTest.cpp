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
#include "gallery/second/Example3DObjects.h"
#include "gallery/second/SwipeControl.h"

namespace {

class DensityTest : public gallery_test::GalleryFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // An 844 x 390 phone page at a pixel ratio of 3: 2532 x 1170 screen pixels.
    static constexpr float kRatio = 3;
    void Phone() {
        SetScreen(2532, 1170);
        engine().SetPixelRatio(kRatio);
    }
    // At a ratio of 3 on the phone, or at 1 on a screen of the phone's size in units.
    gallery::SwipeControlCore& LoadDisplay(bool dense = true) {
        if (dense)
            Phone();
        else
            SetScreen(844, 390);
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
    // Centred on the screen in units, (844 / 2, 390 / 2), and drawn three times as large.
    EXPECT_EQ(c.matrix, rt::Mat4::Translate({422, 195, 0}));
    EXPECT_EQ(c.partWidth, 140);
    auto tex = Textures();
    ASSERT_FALSE(tex.empty());
    EXPECT_EQ(tex[0]->rect, (rt::Rect{-70, -50, 140, 100}));
    rt::Vec3 topLeft = tex[0]->matrix.MultiplyPoint3x4({-70, -50, 0});
    rt::Vec3 bottomRight = tex[0]->matrix.MultiplyPoint3x4({70, 50, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 1056);
    EXPECT_FLOAT_EQ(topLeft.y, 435);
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
        PointerDown(470, 195);
        note();
        for (float x = 440; x >= 330; x -= 22) {
            PointerMove(x, 195);
            note();
        }
        PointerUp(330, 195);
        note();
        RunFor(1.0f);
        note();
        PointerDown(452, 195);
        PointerUp(452, 195);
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
    SetScreen(2532, 1170);
    engine().SetPixelRatio(3);
    LoadJson(R"({"version":1,"objects":[{"name":"Ctrl","components":[{"type":"gallery2.SwipeControl",
        "skipAutoSetup":true,"maxValue":2},
        {"type":"gallery2.ExamplePrevNext"}]}]})");
    auto* c = Comp<gallery2::SwipeControl>("Ctrl");
    c->matrix = rt::Mat4::Translate({422, 195, 0});
    Frame();
    auto buttons = Commands(rt::GuiCommandKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->rect, (rt::Rect{70, 95, 80, 30}));
    rt::Vec3 a = buttons[1]->matrix.MultiplyPoint3x4({70, 95, 0});
    rt::Vec3 b = buttons[1]->matrix.MultiplyPoint3x4({150, 125, 0});
    EXPECT_FLOAT_EQ(b.x - a.x, 240);  // 80 units: 80 CSS pixels, 240 screen pixels
    EXPECT_FLOAT_EQ(b.y - a.y, 90);
    // Pressed where it shows: (422 + 110, 195 + 110) units.
    input().QueuePointerDown({532 * 3, 1170 - 305 * 3});
    Frame();
    input().QueuePointerUp({532 * 3, 1170 - 305 * 3});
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

}  // namespace
