// The credits roll of both sets and the small gallery examples: borders, previous/next,
// background picture and the turning displays.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/CreditsDisplay.h"
#include "gallery/SwipeControl.h"
#include "gallery/second/CreditsDisplay.h"
#include "gallery/second/ExampleRotateMatrixes.h"
#include "gallery/second/ImageDisplay.h"
#include "gallery/second/SwipeControl.h"

namespace {

// The parameter is the type prefix of a set, "gallery" or "gallery2", and Load pastes it into the
// scene text so both sets face the same expectations.
class CreditsTest : public gallery_test::GalleryFixture, public testing::WithParamInterface<const char*> {
protected:
    // Four 200 x 200 pages.
    gallery::SwipeControlCore& Load() {
        LoadJson(std::string(R"({"version":1,"objects":[{"name":"Credits","components":[{"type":")") + GetParam() +
                 R"(.SwipeControl"},{"type":")" + GetParam() +
                 R"(.CreditsDisplay","img":["p0","p1","p2","p3"],"imgSize":[200,200]}]}]})");
        // The control is listed first in the scene, hence index 0. The cast goes to the base both
        // sets share, and the scene keeps ownership of the object.
        return *dynamic_cast<gallery::SwipeControlCore*>(Obj("Credits")->components()[0].get());
    }
};

TEST_P(CreditsTest, TimelineOfFourPages) {
    gallery::SwipeControlCore& c = Load();
    EXPECT_EQ(c.maxValue, 3);
    // Frames of 1/16 s keep the real-time clock exact.
    const float dt = 0.0625f;
    struct Step {
        double at;
        int value;
    };
    // The first page comes up on the first frame after 1.25 s, not at 1.25 itself. Value 4 is one
    // past the last page, and by 12.5 s the roll is back at -1. The second round repeats the first
    // 12.5 s later: 1.3125 + 12.5 = 13.8125.
    const Step steps[] = {{0.5, -1}, {1.25, -1}, {1.3125, 0}, {3.0, 0},     {5.0, 1},  {7.5, 2}, {10.0, 3},
                          {11.5, 4}, {12.5, -1}, {13.75, -1}, {13.8125, 0}, {16.0, 0}, {17.0, 1}};
    // Times must rise from step to step, as the clock only runs forward.
    for (const Step& s : steps) {
        while (engine().time().realtime < s.at) Frame(dt);
        EXPECT_EQ(c.currentValue, s.value) << s.at;
    }
}

TEST_P(CreditsTest, PagesRiseWithACrossFade) {
    gallery::SwipeControlCore& c = Load();
    while (engine().time().realtime < 5.0) Frame(0.0625f);  // on page 1
    // Stops the control from moving the position, so the next frame draws the 0.75 set by hand.
    c.controlEnabled = false;
    c.smoothValue = 0.75f;
    Frame(0.0625f);
    auto tex = Textures();
    ASSERT_EQ(tex.size(), 2u);
    EXPECT_EQ(tex[0]->texture, "p1");
    // A page sits at -100 + (page - position) * 200. At 0.75, page 1 is at -50 and page 0 at -250,
    // and each one's opacity is 1 minus its distance from the position: 0.75 and 0.25.
    EXPECT_EQ(tex[0]->rect, (rt::Rect{-100, -50, 200, 200}));
    EXPECT_FLOAT_EQ(tex[0]->color.a, 0.75f);
    EXPECT_EQ(tex[1]->texture, "p0");
    EXPECT_EQ(tex[1]->rect, (rt::Rect{-100, -250, 200, 200}));
    EXPECT_FLOAT_EQ(tex[1]->color.a, 0.25f);
    EXPECT_EQ(c.matrix, rt::Mat4::Translate({480, 270, 0}));
    // Past the last page by more than 0.9, nothing.
    c.smoothValue = 3.95f;
    Frame(0.0625f);
    EXPECT_TRUE(Textures().empty());
}

TEST_P(CreditsTest, RollsOnWhileTheGameIsFrozen) {
    gallery::SwipeControlCore& c = Load();
    // A time scale of 0 stops game time but not real time, so both the page changes and the
    // smoothing between pages have to run on the real clock.
    engine().SetTimeScale(0);
    while (engine().time().realtime < 5.0) Frame(0.0625f);
    EXPECT_EQ(c.currentValue, 1);
    RunFor(1.0f);
    EXPECT_NEAR(c.smoothValue, 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(BothSets, CreditsTest, testing::Values("gallery", "gallery2"));

class ExamplesTest : public gallery_test::GalleryFixture {};

TEST_F(ExamplesTest, BordersMaskAboveAndBelowTheBand) {
    // The two sets name the field that refers to the control differently, so the field name
    // travels with the prefix.
    for (auto [set, field] : {std::pair{"gallery", "swipeCtrl"}, std::pair{"gallery2", "swipeControl"}}) {
        SetUp();
        SetScreen(1000, 800);
        LoadJson(std::string(R"({"version":1,"objects":[{"name":"Ctrl","components":[{"type":")") + set +
                 R"(.SwipeControl"}]},{"name":"Borders","components":[{"type":")" + set + R"(.ExampleGUIBorders",")" +
                 field + R"(":"Ctrl"}]}]})");
        Frame();
        auto boxes = Commands(rt::GuiCommandKind::Box);
        ASSERT_EQ(boxes.size(), 2u) << set;
        // Coordinates start at the screen's centre. The upper box spans -800 to -100 and the lower
        // one 100 to 900, leaving a band 200 high open between them.
        EXPECT_EQ(boxes[0]->rect, (rt::Rect{-1000, -800, 2000, 700})) << set;
        EXPECT_EQ(boxes[1]->rect, (rt::Rect{-1000, 100, 2000, 800})) << set;
        EXPECT_EQ(boxes[0]->text, "") << set;
    }
}

TEST_F(ExamplesTest, BordersCanBeSwitchedOff) {
    LoadJson(R"({"version":1,"objects":[{"name":"Ctrl","components":[{"type":"gallery.SwipeControl"},
        {"type":"gallery.ExampleGUIBorders","displayBorders":false}]}]})");
    Frame();
    EXPECT_TRUE(gui().commands().empty());
}

TEST_F(ExamplesTest, PreviousAndNextDisableAtTheEnds) {
    SetScreen(800, 480);
    LoadJson(R"({"version":1,"objects":[{"name":"Ctrl","components":[{"type":"gallery2.SwipeControl",
        "skipAutoSetup":true,"maxValue":2},{"type":"gallery2.ExamplePrevNext"}]}]})");
    auto* c = Comp<gallery2::SwipeControl>("Ctrl");
    struct Case {
        int value, maxValue;
        bool previous, next;
    };
    // Previous needs a value above 0 and Next a value below maxValue, so a single entry, 0 of 0,
    // disables both.
    const Case cases[] = {{0, 2, false, true}, {1, 2, true, true}, {2, 2, true, false}, {0, 0, false, false}};
    for (const Case& k : cases) {
        c->currentValue = k.value;
        c->maxValue = k.maxValue;
        Frame();
        auto buttons = Commands(rt::GuiCommandKind::Button);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->text, "Previous");
        EXPECT_EQ(buttons[0]->rect, (rt::Rect{-150, 95, 80, 30}));
        EXPECT_EQ(buttons[0]->enabled, k.previous) << k.value << "/" << k.maxValue;
        EXPECT_EQ(buttons[1]->text, "Next");
        EXPECT_EQ(buttons[1]->rect, (rt::Rect{70, 95, 80, 30}));
        EXPECT_EQ(buttons[1]->enabled, k.next) << k.value << "/" << k.maxValue;
    }
    // A press on "Next" steps forward; on the disabled "Previous" at 0 it does nothing.
    c->maxValue = 2;
    c->currentValue = 0;
    // The point (110, 110) lies inside Next, which covers 70 to 150 across and 95 to 125 down. The
    // mirrored point at -110 lies inside Previous.
    PointerDown(110, 110);
    PointerUp(110, 110);
    EXPECT_EQ(c->currentValue, 1);
    c->currentValue = 0;
    PointerDown(-110, 110);
    PointerUp(-110, 110);
    EXPECT_EQ(c->currentValue, 0);
}

TEST_F(ExamplesTest, BackgroundSquareCentredBehindTheGui) {
    SetScreen(1280, 720);
    LoadJson(
        R"({"version":1,"objects":[{"name":"Bg","components":[{"type":"gallery2.ExampleDisplayBackgroundImg","img":"sky"}]}]})");
    Frame();
    auto tex = Textures();
    ASSERT_EQ(tex.size(), 1u);
    EXPECT_EQ(tex[0]->texture, "sky");
    // The side of the square is the screen height, 720, so on a 1280 wide screen its left edge
    // falls at 640 - 360 = 280.
    EXPECT_EQ(tex[0]->rect, (rt::Rect{-360, -360, 720, 720}));
    EXPECT_EQ(tex[0]->matrix, rt::Mat4::Translate({640, 360, 0}));
    EXPECT_EQ(tex[0]->depth, 100);
    rt::Vec3 left = tex[0]->matrix.MultiplyPoint3x4({tex[0]->rect.x, 0, 0});
    EXPECT_EQ(left.x, 280);
    // The depth is this picture's only.
    EXPECT_EQ(gui().depth, 0);
}

TEST_F(ExamplesTest, RotatingDisplaysTurnOnGameTime) {
    LoadJson(R"({"version":1,"objects":[{"name":"G","components":[{"type":"gallery2.SwipeControl"},
        {"type":"gallery2.ImageDisplay","img":["a"],"imgSize":[100,100]}]},
        {"name":"Turner","components":[{"type":"gallery2.ExampleRotateMatrixes","imgDs":["G",null,null]}]}]})");
    auto* d = Comp<gallery2::ImageDisplay>("G");
    // Ten frames of 0.05 s are half a second, which at 10 degrees a second gives 5. The null
    // entries in imgDs must not stop the first display from turning.
    Frames(10, 0.05f);
    EXPECT_NEAR(d->matrixAngle, 5.0f, 1e-4f);
    engine().SetTimeScale(0);
    Frames(10, 0.05f);
    EXPECT_NEAR(d->matrixAngle, 5.0f, 1e-4f);
    // The angle reaches the control as a turn about the screen's centre, and the matrix still
    // holds it while time is frozen.
    EXPECT_EQ(Comp<gallery2::SwipeControl>("G")->matrix,
              rt::Mat4::TRS({480, 270, 0}, rt::Quat::Euler(0, 0, d->matrixAngle), rt::Vec3::One()));
}

}  // namespace
