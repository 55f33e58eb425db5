// The image displays of both sets: set-up, the cross-fade draw lists, the strip, the two-axis
// row and column, the dots, the tint habits, the turned transform and the debug overlay.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/ImageDisplay.h"
#include "gallery/ImageDisplayNoFade.h"
#include "gallery/ImageDisplayXYHorizontal.h"
#include "gallery/ImageDisplayXYVertical.h"
#include "gallery/second/ImageDisplay.h"
#include "gallery/second/ImageDisplayXYVertical.h"

namespace {

// Sets a red tint at the start of each GUI pass, before the displays draw.
class RedTint : public rt::Script {
    // Registered under a scene type name below, so the JSON can place it on an object. LoadGallery
    // lists that object ahead of the gallery, which is what puts its OnGUI before the display's.
    RT_COMPONENT(RedTint)
public:
    void OnGUI() override { engine().Get<rt::Gui>()->color = {1, 0, 0, 1}; }
};
RT_REGISTER_NAMED(RedTint, GalleryTestRedTint, "gallery_test.RedTint") {}

// A copy of what a test compares from one draw command. Textures() returns pointers into the GUI's
// current command list, so results that must outlast the pass are copied out.
struct Drawn {
    std::string texture;
    rt::Rect rect;
    float alpha;
};

class DisplayFixture : public gallery_test::GalleryFixture {
protected:
    // Draws one pass with the control held at `s`.
    std::vector<Drawn> DrawAt(gallery::SwipeControlCore& c, float s) {
        // Disabling the control keeps the value exact: an enabled one would glide towards
        // currentValue during this same frame. The display goes on drawing from smoothValue.
        c.controlEnabled = false;
        c.smoothValue = s;
        Frame();
        std::vector<Drawn> out;
        for (auto* t : Textures()) out.push_back({t->texture, t->rect, t->color.a});
        return out;
    }
};

class ImageDisplayTest : public DisplayFixture {
protected:
    // Three 400 x 300 images on an 800 x 480 screen, with 20 x 10 dots.
    void LoadGallery(const std::string& set, const std::string& extra = "") {
        // The screen size has to be set before the load, because the display centres itself from
        // it during set-up. `extra` is pasted into the display's JSON object and must start with a
        // comma.
        SetScreen(800, 480);
        LoadJson(R"({"version":1,"objects":[{"name":"Tint","components":[{"type":"gallery_test.RedTint"}]},
            {"name":"Gallery","components":[{"type":")" +
                 set + R"(.SwipeControl"},
             {"type":")" +
                 set + R"(.ImageDisplay","img":["a","b","c"],"imgSize":[400,300],
              "dot":["d0","d1"],"dotSize":[20,10])" +
                 extra + "}]}]}");
        // The casts rely on the order of the components in the JSON, control first and display
        // second. Going through the shared base types lets one fixture serve both sets.
        ctrl = dynamic_cast<gallery::SwipeControlCore*>(Obj("Gallery")->components()[0].get());
        display = dynamic_cast<gallery::GalleryDisplay*>(Obj("Gallery")->components()[1].get());
    }
    std::vector<Drawn> DrawAt(float s) { return DisplayFixture::DrawAt(*ctrl, s); }
    gallery::SwipeControlCore* ctrl = nullptr;
    gallery::GalleryDisplay* display = nullptr;
};

// Compares just the leading entries, so the dots drawn after the images may follow unchecked. The
// size check is an ASSERT because the loop would otherwise index past the end of a short list.
void ExpectImages(const std::vector<Drawn>& drawn, const std::vector<Drawn>& expected, float s) {
    ASSERT_GE(drawn.size(), expected.size()) << s;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drawn[i].texture, expected[i].texture) << s << " #" << i;
        EXPECT_FLOAT_EQ(drawn[i].rect.x, expected[i].rect.x) << s << " #" << i;
        EXPECT_FLOAT_EQ(drawn[i].rect.y, expected[i].rect.y) << s << " #" << i;
        EXPECT_EQ(drawn[i].rect.width, expected[i].rect.width) << s << " #" << i;
        EXPECT_NEAR(drawn[i].alpha, expected[i].alpha, 1e-6f) << s << " #" << i;
    }
}

// The display configures everything while loading, before any frame. The image is centred on the
// origin (-400 / 2, -300 / 2) and the matrix moves that origin to the screen centre (400, 240).
// maxValue is 3 images - 1, and the dots' centre lies 14 below the image's bottom edge: 150 + 14 =
// 164. The control receives the matrix on the first frame.
TEST_F(ImageDisplayTest, SetupConfiguresTheControlAndCentres) {
    LoadGallery("gallery");
    EXPECT_EQ(display->imgRect, (rt::Rect{-200, -150, 400, 300}));
    EXPECT_EQ(ctrl->partWidth, 400);
    EXPECT_EQ(ctrl->maxValue, 2);
    EXPECT_EQ(ctrl->mouseRect, (rt::Rect{-200, -150, 400, 300}));
    EXPECT_EQ(ctrl->leftEdgeRectForClickSwitch, (rt::Rect{-200, -150, 200, 300}));
    EXPECT_EQ(ctrl->rightEdgeRectForClickSwitch, (rt::Rect{0, -150, 200, 300}));
    EXPECT_EQ(display->matrixPosition, (rt::Vec3{400, 240, 0}));
    EXPECT_EQ(display->dotRelativeCenterPos, (rt::Vec2{0, 164}));
    Frame();
    EXPECT_EQ(ctrl->matrix, rt::Mat4::Translate({400, 240, 0}));
}

// Only the drag area widens, to the 800 of the screen. The tap halves stay on the image, so a tap
// beside it doesn't step.
TEST_F(ImageDisplayTest, ExpandedInputAreaSpansTheScreenWidth) {
    LoadGallery("gallery", R"(,"expandInputAreaToFullWidth":true)");
    EXPECT_EQ(ctrl->mouseRect, (rt::Rect{-400, -150, 800, 300}));
    EXPECT_EQ(ctrl->leftEdgeRectForClickSwitch, (rt::Rect{-200, -150, 200, 300}));
}

TEST_F(ImageDisplayTest, CrossFadeDrawLists) {
    LoadGallery("gallery");
    const float y = -150, w = 400, h = 300;
    // An image's left edge is -200 + (i - s) * 400 and its alpha 1 - |i - s|. At 1.25, b is at
    // -200 - 100 = -300 with 0.75 and c at 100 with 0.25.
    ExpectImages(DrawAt(1.25f), {{"b", {-300, y, w, h}, 0.75f}, {"c", {100, y, w, h}, 0.25f}}, 1.25f);
    // Pulled past the start, a shifts by 0.12 * 400 = 48 to -152 and fades to 0.88. There is no
    // image before it to fade in.
    ExpectImages(DrawAt(-0.12f), {{"a", {-152, y, w, h}, 0.88f}}, -0.12f);
    ExpectImages(DrawAt(0.5f), {{"a", {-400, y, w, h}, 0.5f}, {"b", {0, y, w, h}, 0.5f}}, 0.5f);
    // The image at the rounded value is drawn first, and halves round to the even number: 0.5 goes
    // to 0, so a leads above, while 1.5 goes to 2, so c leads here. Rounding halves another way
    // would change the draw order of one of the two.
    ExpectImages(DrawAt(1.5f), {{"c", {0, y, w, h}, 0.5f}, {"b", {-400, y, w, h}, 0.5f}}, 1.5f);
    ExpectImages(DrawAt(2.0f), {{"c", {-200, y, w, h}, 1.0f}}, 2.0f);
}

TEST_F(ImageDisplayTest, DotsMarkTheRoundedValue) {
    LoadGallery("gallery");
    std::vector<Drawn> drawn = DrawAt(1.25f);
    // Two images and three dots. The dots are issued last, so they start at index 2.
    ASSERT_EQ(drawn.size(), 5u);
    // Three 20-wide dots centred on (0, 164): lefts -30, -10, 10; tops 164 - 5.
    ExpectImages({drawn[2], drawn[3], drawn[4]},
                 {{"d0", {-30, 159, 20, 10}, 1}, {"d1", {-10, 159, 20, 10}, 1}, {"d0", {10, 159, 20, 10}, 1}}, 1.25f);
    // Past the first image no dot is highlighted.
    drawn = DrawAt(-0.6f);
    int marks = 0;
    for (auto& d : drawn) marks += d.texture == "d1";
    EXPECT_EQ(marks, 0);
}

TEST_F(ImageDisplayTest, TintOnWhiteInTheMainSetAndOnTheCurrentColourInTheSecond) {
    // `red` is the green and blue part expected under the red tint: 1 where the display draws on
    // white, 0 where it keeps the current colour. Both sets replace the alpha with the image's
    // fade.
    for (auto [set, red] : {std::pair{"gallery", 1.0f}, std::pair{"gallery2", 0.0f}}) {
        // The framework calls SetUp once per test, so the loop calls it again for each set.
        SetUp();
        LoadGallery(set);
        DrawAt(1.25f);
        auto tex = Textures();
        ASSERT_EQ(tex.size(), 5u) << set;
        EXPECT_EQ(tex[0]->color, (rt::Color{1, red, red, 0.75f})) << set;
        EXPECT_EQ(tex[1]->color, (rt::Color{1, red, red, 0.25f})) << set;
        EXPECT_EQ(tex[2]->color, (rt::Color{1, red, red, 1})) << set;  // the reset after the images
    }
}

TEST_F(ImageDisplayTest, TurnedGalleryReadsDragsAlongItsRow) {
    LoadGallery("gallery2");
    Frame();
    display->matrixAngle = 30;
    Frame();
    rt::Mat4 turned = rt::Mat4::TRS({400, 240, 0}, rt::Quat::Euler(0, 0, 30), rt::Vec3::One());
    EXPECT_EQ(ctrl->matrix, turned);
    EXPECT_EQ(Textures().front()->matrix, turned);
    RunFor(0.5f);  // past the control's own set-up
    // Drag 100 units to the left along the turned row: a quarter of an image.
    rt::Vec3 start = turned.MultiplyPoint3x4({50, 0, 0});
    rt::Vec3 end = turned.MultiplyPoint3x4({-50, 0, 0});
    PointerDown(start.x, start.y);
    PointerMove(end.x, end.y);
    EXPECT_NEAR(ctrl->smoothValue, 0.25f, 1e-4f);
}

TEST_F(ImageDisplayTest, DebugOverlayOutlinesTheAreasAndReportsThePointer) {
    LoadGallery("gallery", R"(,"debug":true)");
    Frame();
    // Queued in raw screen pixels, with y running up from the bottom, so that the overlay's two y
    // values differ: 300 from the bottom is 480 - 300 = 180 in the GUI plane.
    input().QueuePointerMove({500, 300});
    Frame();
    auto boxes = Commands(rt::GuiCommandKind::Box);
    ASSERT_EQ(boxes.size(), 5u);
    // Boxes come in issue order, so the indices below also fix that order. The first is a 4 x 4
    // mark centred on the matrix origin.
    EXPECT_EQ(boxes[0]->rect, (rt::Rect{-2, -2, 4, 4}));
    EXPECT_EQ(boxes[1]->text, "imgRect with matrix");
    EXPECT_EQ(boxes[2]->text, "<<");
    EXPECT_EQ(boxes[2]->rect, (rt::Rect{-200, -150, 200, 300}));
    EXPECT_EQ(boxes[3]->text, ">>");
    EXPECT_EQ(boxes[4]->text, "mouseRect");
    auto labels = Commands(rt::GuiCommandKind::Label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "screen-mouse: 500, 300\nscreen-touch + gui: 500, 180");
    // The label sits at the pointer's GUI position moved by (15, -15): 500 + 15 and 180 - 15. It
    // is drawn with the identity matrix, so a moved or turned gallery doesn't carry it along.
    EXPECT_EQ(labels[0]->rect, (rt::Rect{515, 165, 200, 100}));
    EXPECT_EQ(labels[0]->matrix, rt::Mat4::Identity());
    // The same pointer relative to the gallery's centre (400, 240): 500 - 400 = 100, 300 - 240 =
    // 60, and 180 - 240 = -60 with y running down.
    EXPECT_EQ(labels[1]->text, "matrix-mouse: 100, 60\nmatrix-touch + gui: 100, -60");
    EXPECT_EQ(labels[1]->rect, (rt::Rect{515, 195, 200, 100}));
}

class ImageStripTest : public DisplayFixture {};

TEST_F(ImageStripTest, NoFadeStripPositions) {
    SetScreen(800, 480);
    LoadJson(R"({"version":1,"objects":[{"name":"Strip","components":[{"type":"gallery.SwipeControl"},
        {"type":"gallery.ImageDisplayNoFade","img":["i0","i1","i2","i3","i4","i5"],"imgSize":[200,200],
         "imgRect":[-100,-100,200,200],"distanceBetweenImages":20,"dot":[]}]}]})");
    auto* c = Comp<gallery::SwipeControl>("Strip");
    // One value covers an image and the gap after it, 200 + 20 = 220.
    EXPECT_EQ(c->partWidth, 220);
    EXPECT_EQ(c->maxValue, 5);
    const rt::Rect r{0, -100, 200, 200};
    auto at = [&](float x) { return rt::Rect{x, r.y, r.width, r.height}; };
    // Lefts are -100 + (i - s) * 220, so i1 at 2.25 is at -100 - 275 = -375. In both cases the
    // images run from one before the nearest to three after it, cut at the ends of the row: i1 to
    // i5 here, i0 to i3 at value 0. Alpha stays 1 throughout.
    ExpectImages(DrawAt(*c, 2.25f),
                 {{"i1", at(-375), 1}, {"i2", at(-155), 1}, {"i3", at(65), 1}, {"i4", at(285), 1}, {"i5", at(505), 1}},
                 2.25f);
    auto drawn = DrawAt(*c, 0);
    EXPECT_EQ(drawn.size(), 4u);
    ExpectImages(drawn, {{"i0", at(-100), 1}, {"i1", at(120), 1}, {"i2", at(340), 1}, {"i3", at(560), 1}}, 0);
}

TEST_F(ImageStripTest, RowOfAllImagesOnTheTwoAxisControl) {
    SetScreen(800, 480);
    LoadJson(R"({"version":1,"objects":[{"name":"Row","components":[{"type":"gallery.SwipeControlXY"},
        {"type":"gallery.ImageDisplayXYHorizontal","img":["a","b","c"],"imgSize":[300,200],"displayAll":true,"dot":[]}]}]})");
    auto* c = Comp<gallery::SwipeControlXY>("Row");
    // A row has no vertical travel, so both the distance and the maximum of y are 0.
    EXPECT_EQ(c->pxDistBetweenValues, (rt::Vec2{300, 0}));
    EXPECT_EQ(c->maxValue, (rt::Vec2{2, 0}));
    EXPECT_EQ(c->activeArea, (rt::Rect{-150, -100, 300, 200}));
    c->controlEnabled = false;
    c->smoothValue = {1.5f, 0};
    Frame();
    auto tex = Textures();
    ASSERT_EQ(tex.size(), 3u);
    // Each left is -150 + (i - 1.5) * 300, so the first is -150 - 450 = -600. With displayAll the
    // images come in index order, not nearest first.
    EXPECT_EQ(tex[0]->rect.x, -600);
    EXPECT_EQ(tex[1]->rect.x, -300);
    EXPECT_EQ(tex[2]->rect.x, 0);
}

// The touch starts at the gallery's centre, inside the active area, so it is the zero y distance
// that has to hold the row still, not a missed press.
TEST_F(ImageStripTest, VerticalDragDoesNotMoveTheRow) {
    SetScreen(800, 480);
    LoadJson(R"({"version":1,"objects":[{"name":"Row","components":[{"type":"gallery.SwipeControlXY"},
        {"type":"gallery.ImageDisplayXYHorizontal","img":["a","b","c"],"imgSize":[300,200],"dot":[]}]}]})");
    auto* c = Comp<gallery::SwipeControlXY>("Row");
    RunFor(0.5f);
    float before = Textures().front()->rect.x;
    input().QueueTouch(0, rt::TouchPhase::Began, {400, 240});
    Frame();
    input().QueueTouch(0, rt::TouchPhase::Moved, {400, 140});
    Frame();
    input().QueueTouch(0, rt::TouchPhase::Ended, {400, 140});
    Frame();
    RunFor(1.0f);
    EXPECT_EQ(c->smoothValue, (rt::Vec2{0, 0}));
    EXPECT_EQ(c->currentValue, (rt::Vec2{0, 0}));
    EXPECT_EQ(Textures().front()->rect.x, before);
}

TEST_F(ImageStripTest, VerticalDisplayAtThreeQuarters) {
    for (const char* set : {"gallery", "gallery2"}) {
        SetUp();
        SetScreen(800, 480);
        LoadJson(std::string(R"({"version":1,"objects":[{"name":"Column","components":[{"type":")") + set +
                 R"(.SwipeControlXY","pxDistBetweenValues":[7,9],"maxValue":[4,4]},{"type":")" + set +
                 R"(.ImageDisplayXYVertical","img":["a","b","c"],"imgSize":[200,100],"dot":["d0","d1"],
                   "dotSize":[10,20]}]}]})");
        auto* c = dynamic_cast<gallery::SwipeControlXYCore*>(Obj("Column")->components()[0].get());
        EXPECT_EQ(c->maxValue.y, 2) << set;
        EXPECT_EQ(c->pxDistBetweenValues.y, 100) << set;
        // The main set also writes the horizontal axis; the second leaves it.
        bool main = std::string(set) == "gallery";
        EXPECT_EQ(c->pxDistBetweenValues.x, main ? 200 : 7) << set;
        EXPECT_EQ(c->maxValue.x, main ? 0 : 4) << set;
        c->controlEnabled = false;
        c->smoothValue = {0, 0.75f};
        Frame();
        auto tex = Textures();
        ASSERT_EQ(tex.size(), 5u) << set;
        EXPECT_EQ(tex[0]->texture, "b");
        // Tops are -50 + (i - 0.75) * 100, which gives -25 for b and -125 for a. b leads because
        // 0.75 rounds to 1, and the same rounding highlights the second dot below.
        EXPECT_EQ(tex[0]->rect, (rt::Rect{-100, -25, 200, 100}));
        EXPECT_FLOAT_EQ(tex[0]->color.a, 0.75f);
        EXPECT_EQ(tex[1]->texture, "a");
        EXPECT_EQ(tex[1]->rect, (rt::Rect{-100, -125, 200, 100}));
        EXPECT_FLOAT_EQ(tex[1]->color.a, 0.25f);
        // Dots in a column centred 14 units right of the image: left 109, tops -30, -10, 10.
        EXPECT_EQ(tex[2]->rect, (rt::Rect{109, -30, 10, 20}));
        EXPECT_EQ(tex[3]->texture, "d1");
        EXPECT_EQ(tex[3]->rect, (rt::Rect{109, -10, 10, 20}));
        EXPECT_EQ(tex[4]->rect, (rt::Rect{109, 10, 10, 20}));
    }
}

TEST_F(ImageStripTest, VerticalDebugBoxesDifferBySet) {
    // The number of boxes is the difference under test. The active area is outlined last in both
    // sets, so back() finds it at either count.
    for (auto [set, boxes] : {std::pair{"gallery", 3u}, std::pair{"gallery2", 5u}}) {
        SetUp();
        LoadJson(std::string(R"({"version":1,"objects":[{"name":"Column","components":[{"type":")") + set +
                 R"(.SwipeControlXY"},{"type":")" + set +
                 R"(.ImageDisplayXYVertical","img":["a"],"imgSize":[200,100],"debug":true}]}]})");
        Frame();
        auto b = Commands(rt::GuiCommandKind::Box);
        ASSERT_EQ(b.size(), boxes) << set;
        EXPECT_EQ(b.back()->text, "activeArea") << set;
    }
}

TEST_F(ImageStripTest, MainVerticalDisplayStartsWithFiveEmptyImages) {
    // Built directly, without a scene, so no JSON value replaces the defaults of the image list.
    gallery::ImageDisplayXYVertical main;
    gallery2::ImageDisplayXYVertical second;
    EXPECT_EQ(main.img, std::vector<std::string>(5));
    EXPECT_TRUE(second.img.empty());
}

}  // namespace
