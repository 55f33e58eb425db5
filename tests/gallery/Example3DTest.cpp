// The 3D examples of the second set: the row of objects, the bands laid over objects on
// screen, and the 3D swipe control that begins on its target object.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/second/Example3D.h"
#include "gallery/second/Example3DObjects.h"
#include "gallery/second/SwipeControlFor3D.h"

namespace {

class Example3DTest : public gallery_test::GalleryFixture {
protected:
    // Builds `count` objects O0, O1, ... at the origin, with z equal to their index so that a lost
    // z would show, and then a Row that refers to them by name. Each object ends in a comma
    // because Row follows it in the array, while the references take a comma before every name but
    // the first. `row` is null until this has run.
    void LoadRow(int count) {
        SetScreen(1000, 800);
        std::string objects, refs;
        for (int i = 0; i < count; ++i) {
            objects += R"({"name":"O)" + std::to_string(i) + R"(","position":[0,0,)" + std::to_string(i) + "]},";
            refs += std::string(i ? "," : "") + "\"O" + std::to_string(i) + "\"";
        }
        LoadJson(R"({"version":1,"objects":[)" + objects +
                 R"({"name":"Row","components":[{"type":"gallery2.Example3DObjects","obj":[)" + refs + "]}]}]}");
        Frame();
        row = Comp<gallery2::Example3DObjects>("Row");
    }
    gallery2::Example3DObjects* row = nullptr;
};

TEST_F(Example3DTest, RowOfFiveObjects) {
    LoadRow(5);
    gallery2::SwipeControl* c = row->swipeCtrl;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->object(), Obj("Row"));
    // The range comes from the number of objects: maxValue is 5 - 1 = 4, the middle start is 2,
    // and the 1000-wide screen is shared over the 4 steps, 1000 / 4 = 250 units per value. The
    // smooth factor below is 1 / 4 by the same count.
    EXPECT_EQ(c->maxValue, 4);
    EXPECT_EQ(c->startValue, 2);
    EXPECT_EQ(c->currentValue, 2);
    EXPECT_EQ(c->partWidth, 250);
    EXPECT_FALSE(c->clickEdgeToSwitch);
    EXPECT_EQ(c->mouseRect, (rt::Rect{0, 0, 1000, 800}));
    EXPECT_FLOAT_EQ(row->swipeSmoothFactor, 0.25f);
    // The row starts on the last object and glides to the middle one.
    EXPECT_GT(c->smoothValue, 3.0f);

    struct At {
        float s;
        float x[5];
        float y[5];
    };
    // Objects stand 28.75 apart, measured from the control's value: x = (i - s) * 28.75, so at 2.5
    // object 0 is at -2.5 * 28.75 = -71.875. The lift is 1 - |i - s|, never below 0: object 2 gets
    // 1 at s = 2 and shares 0.5 with object 3 at s = 2.5.
    const At cases[] = {
        {2.0f, {-57.5f, -28.75f, 0, 28.75f, 57.5f}, {0, 0, 1, 0, 0}},
        {2.5f, {-71.875f, -43.125f, -14.375f, 14.375f, 43.125f}, {0, 0, 0.5f, 0.5f, 0}},
    };
    // With the control disabled, the next frame doesn't glide away from the smoothValue written
    // here, while the row still places its objects from it.
    c->controlEnabled = false;
    for (const At& k : cases) {
        c->smoothValue = k.s;
        Frame();
        for (int i = 0; i < 5; ++i) {
            rt::Vec3 p = Obj("O" + std::to_string(i))->position();
            EXPECT_FLOAT_EQ(p.x, k.x[i]) << k.s << " #" << i;
            EXPECT_FLOAT_EQ(p.y, k.y[i]) << k.s << " #" << i;
            EXPECT_EQ(p.z, float(i)) << k.s << " #" << i;
        }
    }
}

TEST_F(Example3DTest, FullScreenDragMovesTheRow) {
    LoadRow(5);
    // Lets the opening glide from the last object come to rest on 2, so the drag below starts from
    // a whole value.
    RunFor(3.0f);
    PointerDown(800, 400);
    // 250 units to the left is exactly one partWidth, so the value rises from 2 to 3 and O3 comes
    // to x = 0.
    PointerMove(550, 400);
    EXPECT_NEAR(row->swipeCtrl->smoothValue, 3.0f, 1e-3f);
    Frame();  // the row follows the control one frame later: it is updated first
    EXPECT_NEAR(Obj("O3")->position().x, 0.0f, 1e-3f);
}

// With an even count the start is 4 / 2 = 2, the upper of the two middle objects. The width 1000 /
// 3 is cut to the whole number 333.
TEST_F(Example3DTest, RowOfFourStartsOnTheEvenMiddle) {
    LoadRow(4);
    EXPECT_EQ(row->swipeCtrl->startValue, 2);
    EXPECT_EQ(row->swipeCtrl->partWidth, 333);
}

// A single object leaves no steps to divide the screen by. The expected partWidth and smooth
// factor are 0, not the result of a division by zero, and a drag of 700 units then moves nothing:
// the object keeps x = 0 and its full lift of 1.
TEST_F(Example3DTest, RowOfOneObjectStaysPut) {
    LoadRow(1);
    gallery2::SwipeControl* c = row->swipeCtrl;
    EXPECT_EQ(c->maxValue, 0);
    EXPECT_EQ(c->partWidth, 0);
    EXPECT_EQ(row->swipeSmoothFactor, 0);
    PointerDown(800, 400);
    PointerMove(100, 400);
    PointerUp(50, 400);
    RunFor(1.0f);
    rt::Vec3 p = Obj("O0")->position();
    EXPECT_EQ(p, (rt::Vec3{0, 1, 0}));
    EXPECT_EQ(c->currentValue, 0);
}

TEST_F(Example3DTest, BandsLaidOverTheObjectsOnScreen) {
    SetScreen(1000, 800);
    // An orthographic camera with one world unit per pixel: world (x, y) is screen (x, y).
    LoadJson(R"({"version":1,"objects":[
        {"name":"Cam","tag":"MainCamera","position":[500,400,-10],
         "components":[{"type":"Camera","orthographic":true,"orthographicSize":400}]},
        {"name":"A","position":[300,600,0],"components":[{"type":"gallery2.SwipeControl"}]},
        {"name":"B","position":[300,300,0],"components":[{"type":"gallery2.SwipeControl"}]},
        {"name":"C","position":[300,100,0],"components":[{"type":"gallery2.SwipeControl"}]},
        {"name":"Ex","components":[{"type":"gallery2.Example3D","swipeCtrl":["A","B","C"]}]}]})");
    // The first frame leaves the bands as measured from the objects. The later frames shift them
    // and hand them to the controls, so the two stages are checked separately: first in the
    // example's own list, then in each control.
    Frame(0.1f);
    auto* ex = Comp<gallery2::Example3D>("Ex");
    ASSERT_EQ(ex->mouseRect.size(), 3u);
    // GUI y runs down from the top, so A at world y 600 is at 800 - 600 = 200. A band is as high
    // as the gap to the next object, 300 from A to B and 200 from B to C, and the last one repeats
    // the gap before it.
    const rt::Rect before[] = {{300, 200, 1000, 300}, {300, 500, 1000, 200}, {300, 700, 1000, 200}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ex->mouseRect[size_t(i)].x, before[i].x, 1e-3f) << i;
        EXPECT_NEAR(ex->mouseRect[size_t(i)].y, before[i].y, 1e-3f) << i;
        EXPECT_NEAR(ex->mouseRect[size_t(i)].height, before[i].height, 1e-3f) << i;
        EXPECT_EQ(ex->mouseRect[size_t(i)].width, before[i].width) << i;
    }
    Frames(5, 0.1f);
    // Each band has moved up by half its height to centre on its object: 200 - 150 = 50, 500 - 100
    // = 400, 700 - 100 = 600. The left edge is expected at 1, not at 300 - 500 = -200.
    const rt::Rect after[] = {{1, 50, 1000, 300}, {1, 400, 1000, 200}, {1, 600, 1000, 200}};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        auto* c = Comp<gallery2::SwipeControl>(names[i]);
        EXPECT_NEAR(c->mouseRect.x, after[i].x, 1e-3f) << i;
        EXPECT_NEAR(c->mouseRect.y, after[i].y, 1e-3f) << i;
        EXPECT_NEAR(c->mouseRect.height, after[i].height, 1e-3f) << i;
        EXPECT_EQ(c->mouseRect.width, 1000) << i;
        EXPECT_EQ(c->partWidth, 300) << i;
        EXPECT_EQ(c->maxValue, 10) << i;
        EXPECT_NEAR(c->leftEdgeRectForClickSwitch.width, 500, 1e-3f) << i;
    }
}

// One object has no neighbour to measure a gap to, so its band takes the full height of 800.
// Centring it on (500, 400) gives the corner (500 - 500, 400 - 400) = (0, 0).
TEST_F(Example3DTest, SingleBandSpansTheScreenHeight) {
    SetScreen(1000, 800);
    LoadJson(R"({"version":1,"objects":[
        {"name":"Cam","tag":"MainCamera","position":[500,400,-10],
         "components":[{"type":"Camera","orthographic":true,"orthographicSize":400}]},
        {"name":"A","position":[500,400,0],"components":[{"type":"gallery2.SwipeControl"}]},
        {"name":"Ex","components":[{"type":"gallery2.Example3D","swipeCtrl":["A"]}]}]})");
    Frames(7, 0.1f);
    rt::Rect r = Comp<gallery2::SwipeControl>("A")->mouseRect;
    EXPECT_NEAR(r.x, 0, 1e-3f);
    EXPECT_NEAR(r.y, 0, 1e-3f);
    EXPECT_NEAR(r.height, 800, 1e-3f);
}

// One value is a quarter turn about y: 1.5 * 90 = 135 degrees. The x rotation of 10 set in the
// scene has to survive, so the turn must replace y alone.
TEST_F(Example3DTest, ObjectsTurnWithTheirControls) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"A","rotation":[10,0,0],"components":[{"type":"gallery2.SwipeControl","skipAutoSetup":true}]},
        {"name":"Ex","components":[{"type":"gallery2.Example3D","swipeCtrl":["A"]}]}]})");
    auto* c = Comp<gallery2::SwipeControl>("A");
    c->controlEnabled = false;
    c->smoothValue = 1.5f;
    Frame();
    rt::Vec3 e = Obj("A")->eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3f);
    EXPECT_NEAR(e.y, 135, 1e-3f);
}

class SwipeFor3DTest : public gallery_test::GalleryFixture {
protected:
    // The base set-up has to run first, since loading the scene needs its engine. Control,
    // collider and turning script share one object, and the control also names that object as its
    // target.
    void SetUp() override {
        GalleryFixture::SetUp();
        LoadJson(R"({"version":1,"objects":[
            {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera"}]},
            {"name":"Target","components":[{"type":"BoxCollider","size":[2,2,2]},
              {"type":"gallery2.SwipeControlFor3D","targetObject":"Target"},
              {"type":"gallery2.Example3D2","swipeCtrl":"Target"}]},
            {"name":"Other","position":[4,0,0],"components":[{"type":"BoxCollider","size":[2,2,2]}]}]})");
        ctrl = Comp<gallery2::SwipeControlFor3D>("Target");
        // Past the set-up at 0.2 s and the settling of the glide that ran before it.
        RunFor(3.0f);
    }
    gallery2::SwipeControlFor3D* ctrl = nullptr;
};

TEST_F(SwipeFor3DTest, DragOnTheTargetTurnsIt) {
    // The value starts at 5000, far from 0, so there is room to turn either way. 5000 * 90 degrees
    // is 1250 whole turns, which leaves the target facing as it began. A value takes 150 units of
    // drag.
    EXPECT_EQ(ctrl->currentValue, 5000);
    EXPECT_FLOAT_EQ(ctrl->partFactor, 1.0f / 150.0f);
    PointerDown(480, 270);
    ASSERT_TRUE(ctrl->touched);
    // 300 units to the left at 150 per value adds 2, giving 5002.
    PointerMove(180, 270);
    EXPECT_NEAR(ctrl->smoothValue, 5002.0f, 0.01f);
    Frame();
    // 5002 values of 90 degrees: half a turn (large angles lose a little precision).
    EXPECT_NEAR(Obj("Target")->eulerAngles().y, 180.0f, 0.5f);
    // Held still and let go, it stays on the value it was brought to.
    for (int i = 0; i < 10; ++i) PointerMove(180, 270);
    PointerUp(180, 270);
    EXPECT_EQ(ctrl->currentValue, 5002);
}

TEST_F(SwipeFor3DTest, SmallSlowDragSpringsBack) {
    PointerDown(480, 270);
    // 15 units are 0.1 of a value. Repeating the position fills the history with 5000.1, so the
    // release sees no motion and the nearest value, 5000, wins.
    for (int i = 0; i < 10; ++i) PointerMove(465, 270);
    PointerUp(465, 270);
    EXPECT_EQ(ctrl->currentValue, 5000);
    EXPECT_NEAR(ctrl->smoothValue, 5000.1f, 0.01f);
    RunFor(3.0f);
    EXPECT_NEAR(ctrl->smoothValue, 5000.0f, 0.01f);
}

TEST_F(SwipeFor3DTest, FlingSettlesOnAWholeValue) {
    PointerDown(480, 270);
    PointerMove(330, 270);
    // 5002 with a history mean of 5000.2 projects 5003.8.
    PointerUp(180, 270);
    EXPECT_EQ(ctrl->currentValue, 5004);
    RunFor(3.0f);
    EXPECT_NEAR(ctrl->smoothValue, ctrl->currentValue, 0.01f);
}

// A drag belongs to the object under the press, not to what the pointer crosses later. Releasing
// at the end of each round clears the press before the next position is tried.
TEST_F(SwipeFor3DTest, PressesElsewhereStartNoDrag) {
    // Empty space, then the other object; each time the pointer then passes over the target.
    for (float x : {30.0f, 780.0f}) {
        PointerDown(x, 270);
        PointerMove(480, 270);
        PointerMove(200, 270);
        EXPECT_FALSE(ctrl->touched) << x;
        PointerUp(200, 270);
        EXPECT_NEAR(ctrl->smoothValue, 5000.0f, 0.01f) << x;
    }
    // A tap on the target changes nothing either.
    PointerDown(480, 270);
    PointerUp(482, 270);
    EXPECT_EQ(ctrl->currentValue, 5000);
}

}  // namespace
