// The screen's safe area and a fingertip's least press area as the UI lays out and hit-tests:
// rectangles anchored at points keep inside the insets while stretched ones still fill the
// screen; a small control takes presses a fingertip wide, but never from a neighbour's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fixture.h"
#include "engine/draw/Renderer.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace {

// At 1920 x 1080 pixels a 960 x 540 canvas has 2 pixels a unit; at a pixel ratio of 2 a unit is
// one point, and a fingertip (44 points) is 44 units.
constexpr const char* kScene = R"({"version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Backdrop", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                        {"type": "Image"}]},
    {"name": "Bar", "components": [{"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                    "sizeDelta": [0, 48]}, {"type": "Image", "raycastTarget": false}]},
    {"name": "TopLeft", "components": [{"type": "UiRect", "anchor": [0, 1], "anchoredPosition": [40, -30],
                                        "sizeDelta": [60, 40]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "BottomRight", "components": [{"type": "UiRect", "anchor": [1, 0], "anchoredPosition": [-40, 30],
                                            "sizeDelta": [60, 40]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Group", "components": [{"type": "UiRect", "anchor": [0, 0.5], "anchoredPosition": [100, 0],
                                      "sizeDelta": [100, 100]}],
     "children": [{"name": "Inner", "components": [{"type": "UiRect", "anchor": [0, 0.5], "sizeDelta": [20, 20]},
                                                   {"type": "Image"}]}]},
    {"name": "A", "components": [{"type": "UiRect", "sizeDelta": [100, 30]}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Icon", "components": [{"type": "UiRect", "sizeDelta": [20, 20]}, {"type": "Image"}]}]},
    {"name": "B", "components": [{"type": "UiRect", "anchoredPosition": [0, -24], "sizeDelta": [100, 10]},
                                 {"type": "Image"}, {"type": "Button"}]}
  ]}]})";

class SafeAreaTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetScreenSize(1920, 1080);
        engine().SetPixelRatio(2);
        LoadJson(kScene);
        Frame(0.02f);
    }
    rt::Rect Screen(const char* path) { return Comp<rt::UiRect>(path)->ScreenRect(); }
    // The object a press at canvas units from the screen's centre lands on.
    std::string HitAt(float x, float y) {
        rt::SceneObject* o = engine().Get<rt::UiSystem>()->HitTest({960 + 2 * x, 540 + 2 * y});
        return o ? o->Path() : "";
    }
};

TEST_F(SafeAreaTest, AnchoredRectanglesKeepInsideTheInsetsAndStretchedOnesFillTheScreen) {
    // Without insets: where the anchors put them.
    EXPECT_EQ(Screen("Canvas/TopLeft"), (rt::Rect{20, 980, 120, 80}));
    EXPECT_EQ(Screen("Canvas/BottomRight"), (rt::Rect{1780, 20, 120, 80}));
    EXPECT_EQ(Screen("Canvas/Group/Inner"), (rt::Rect{80, 520, 40, 40}));
    // A notch at the left (40 points), rounded corners at the right (20), a home bar (10).
    engine().SetSafeAreaInsets({40, 20, 0, 10});
    EXPECT_EQ(engine().SafeArea(), (rt::Rect{80, 20, 1800, 1060}));
    EXPECT_EQ(Screen("Canvas/TopLeft"), (rt::Rect{100, 980, 120, 80}));
    EXPECT_EQ(Screen("Canvas/BottomRight"), (rt::Rect{1740, 40, 120, 80}));
    // The middle of a side is the middle of the safe area's side.
    EXPECT_EQ(Screen("Canvas/Group/Inner"), (rt::Rect{160, 530, 40, 40}));
    EXPECT_EQ(Screen("Canvas/Backdrop"), (rt::Rect{0, 0, 1920, 1080})) << "a backdrop reaches under the notch";
    EXPECT_EQ(Screen("Canvas/Bar"), (rt::Rect{0, 984, 1920, 96})) << "stretched across, anchored at the top";
    EXPECT_EQ(Screen("Canvas/A"), (rt::Rect{880, 520, 200, 60})) << "the centre of the safe area";
}

TEST_F(SafeAreaTest, SafeAreaIsTakenInPointsAndNeverLeavesLessThanAPixel) {
    struct Case {
        rt::ScreenInsets insets;
        rt::Rect safe;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1920, 1080}},
        {{10, 5, 3, 2}, {20, 4, 1890, 1070}},
        {{-10, nan, std::numeric_limits<float>::infinity(), 0}, {0, 0, 1920, 1080}},
        {{2000, 2000, 2000, 2000}, {1919, 1079, 1, 1}},
    };
    for (const Case& c : cases) {
        engine().SetSafeAreaInsets(c.insets);
        EXPECT_EQ(engine().SafeArea(), c.safe) << c.insets.left << " " << c.insets.right;
    }
}

TEST_F(SafeAreaTest, SmallControlsTakePressesAFingertipWideButNeverFromANeighboursPicture) {
    // A is 30 units (points) tall, B 10: each takes presses 44 tall about its centre.
    EXPECT_EQ(rt::TouchArea(*Comp<rt::UiRect>("Canvas/A")), (rt::Rect{860, 496, 200, 88}));
    EXPECT_EQ(rt::TouchArea(*Comp<rt::UiRect>("Canvas/B")), (rt::Rect{860, 448, 200, 88}));
    EXPECT_EQ(HitAt(0, 19), "Canvas/A") << "A's margin, over the backdrop drawn before it";
    EXPECT_EQ(HitAt(0, 5), "Canvas/A/Icon") << "a picture on the control is the control's";
    EXPECT_EQ(HitAt(0, -12), "Canvas/A") << "A's picture, though B's margin (drawn later) covers it";
    EXPECT_EQ(HitAt(0, -17), "Canvas/B") << "B's margin";
    EXPECT_EQ(HitAt(0, -45), "Canvas/B");
    EXPECT_EQ(HitAt(0, -47), "Canvas/Backdrop") << "past B's margin";
    // A tap in the margin clicks.
    auto& input = *engine().Get<rt::Input>();
    input.QueuePointerDown({960, 540 - 2 * 17});
    input.QueuePointerUp({960, 540 - 2 * 17});
    Frame(0.02f);
    EXPECT_EQ(Comp<rt::Button>("Canvas/B")->clickCount, 1);
    EXPECT_EQ(Comp<rt::Button>("Canvas/A")->clickCount, 0);
    // At a pixel ratio of 1 the fingertip is 44 pixels, 22 units: A (30) keeps its picture.
    engine().SetPixelRatio(1);
    EXPECT_EQ(rt::TouchArea(*Comp<rt::UiRect>("Canvas/A")), (rt::Rect{860, 510, 200, 60}));
}

TEST_F(SafeAreaTest, TheAdvertsCloseButtonIsAFingertipWideInTheSafeAreasCorner) {
    // A phone held sideways, 740 x 360 at 4: the drawn size (48 of 540) would be 32 points.
    engine().SetScreenSize(2960, 1440);
    engine().SetPixelRatio(4);
    engine().SetSafeAreaInsets({0, 32, 0, 16});
    rt::Rect close = rt::Renderer::AdvertCloseButton(engine());
    EXPECT_EQ(close.width, 176.0f);
    EXPECT_EQ(close.height, 176.0f);
    EXPECT_LE(close.x + close.width, 2960.0f - 128.0f) << "clear of the rounded corner at the right";
    EXPECT_GE(close.y, 0.0f);
}

}  // namespace
