// The picture game on every screen shape it meets, phones held sideways to tablets and wide
// desktops: the board's pictures and frame lie wholly on the screen, the background covers it,
// the top bar's readouts stay above the board, and each button's label sits on its picture.
// Measured in screen pixels from the camera and the canvas, not from drawn pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Fixture.h"
#include "engine/core/Camera.h"
#include "engine/draw/Render.h"
#include "engine/ui/Ui.h"

namespace {

struct Shape {
    const char* name;
    int width, height;  // screen pixels
    float pixelRatio;
};

constexpr Shape kShapes[] = {
    {"phone844x390at3", 2532, 1170, 3}, {"phone740x360at4", 2960, 1440, 4}, {"tablet1024x768at2", 2048, 1536, 2},
    {"desktop16x9", 1920, 1080, 1},     {"desktop4x3", 1024, 768, 1},       {"desktop21x9", 2560, 1080, 1},
    {"desktop43x18", 3440, 1440, 1},    {"desktop5x4", 1280, 1024, 1},      {"phone2340x1080", 2340, 1080, 1},
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

constexpr float kTolerancePx = 1.0f;

struct Box {
    float x0, y0, x1, y1;  // screen pixels, origin bottom left
    float cx() const { return (x0 + x1) * 0.5f; }
    float cy() const { return (y0 + y1) * 0.5f; }
};

std::string Describe(const Box& b) {
    char s[96];
    std::snprintf(s, sizeof s, "[%.0f..%.0f, %.0f..%.0f]", double(b.x0), double(b.x1), double(b.y0), double(b.y1));
    return s;
}

class PictureBoardFitTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const Shape& s = GetParam();
        engine().SetScreenSize(s.width, s.height);
        engine().SetPixelRatio(s.pixelRatio);
        LoadScene("PictureGame");
        Frames(30, 0.02f);
        camera = rt::Camera::main(engine());
        ASSERT_TRUE(camera);
    }
    // A sprite's picture on the screen (its size times its object's scale, unturned).
    Box SpriteBox(const rt::SceneObject& o) {
        const auto* sprite = o.GetComponent<rt::SpriteRenderer>();
        rt::Vec3 scale = o.lossyScale();
        rt::Vec3 p = o.position();
        float hw = sprite->size.x * std::abs(scale.x) * 0.5f, hh = sprite->size.y * std::abs(scale.y) * 0.5f;
        rt::Vec3 a = camera->WorldToScreenPoint({p.x - hw, p.y - hh, p.z});
        rt::Vec3 b = camera->WorldToScreenPoint({p.x + hw, p.y + hh, p.z});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    Box TextBox(const std::string& path) {
        auto* r = Comp<rt::UiRect>(path);
        EXPECT_TRUE(r) << path;
        if (!r) return {};
        rt::Rect s = r->ScreenRect();
        return {s.x, s.y, s.x + s.width, s.y + s.height};
    }
    bool OnScreen(const Box& b) const {
        const Shape& s = GetParam();
        return b.x0 >= -kTolerancePx && b.y0 >= -kTolerancePx && b.x1 <= float(s.width) + kTolerancePx &&
               b.y1 <= float(s.height) + kTolerancePx;
    }
    rt::Camera* camera = nullptr;
};

TEST_P(PictureBoardFitTest, BoardLiesWhollyOnTheScreen) {
    rt::SceneObject* top = Obj("Area/Top");
    ASSERT_TRUE(top);
    ASSERT_GT(top->children().size(), 50u);
    for (rt::SceneObject* picture : top->children()) {
        if (!picture->GetComponent<rt::SpriteRenderer>()) continue;
        EXPECT_TRUE(OnScreen(SpriteBox(*picture)))
            << picture->name() << " at " << Describe(SpriteBox(*picture)) << " is cut by the screen's edge";
    }
    EXPECT_TRUE(OnScreen(SpriteBox(*Obj("BoardFrame")))) << Describe(SpriteBox(*Obj("BoardFrame")));
    // The background covers the whole screen: no bare strips at the sides.
    Box bg = SpriteBox(*Obj("Background"));
    const Shape& s = GetParam();
    EXPECT_LE(bg.x0, kTolerancePx) << Describe(bg);
    EXPECT_LE(bg.y0, kTolerancePx) << Describe(bg);
    EXPECT_GE(bg.x1, float(s.width) - kTolerancePx) << Describe(bg);
    EXPECT_GE(bg.y1, float(s.height) - kTolerancePx) << Describe(bg);
}

TEST_P(PictureBoardFitTest, TopBarReadoutsStayAboveTheBoardAndBesideTheClock) {
    Box board = SpriteBox(*Obj("BoardFrame"));
    Box clock = SpriteBox(*Obj("Canvas/TopBar/Base/TimerClock"));
    for (const char* path : {"Canvas/TopBar/Base/TimerText", "Canvas/TopBar/Base/FindObjectText"}) {
        Box text = TextBox(path);
        EXPECT_TRUE(OnScreen(text)) << path << " " << Describe(text);
        EXPECT_GE(text.y0, board.y1 - kTolerancePx)
            << path << " " << Describe(text) << " over the board " << Describe(board);
    }
    Box timer = TextBox("Canvas/TopBar/Base/TimerText");
    EXPECT_GT(timer.cy(), clock.y0) << Describe(timer) << " beside " << Describe(clock);
    EXPECT_LT(timer.cy(), clock.y1) << Describe(timer) << " beside " << Describe(clock);
    EXPECT_GE(timer.x0, clock.cx()) << Describe(timer) << " right of " << Describe(clock);
}

TEST_P(PictureBoardFitTest, ButtonLabelsSitOnTheirButtons) {
    for (const char* button :
         {"Canvas/StartScreen/StartButton", "Canvas/Options/ResumeButton", "Canvas/Options/MenuButton",
          "Canvas/GameOver/PlayAgainButton", "Canvas/GameOver/MenuButton"}) {
        Box picture = SpriteBox(*Obj(button));
        Box label = TextBox(std::string(button) + "/Label");
        // Centred on it, give or take a tenth of its height (a label may sit a little high).
        float slack = (picture.y1 - picture.y0) * 0.1f;
        EXPECT_NEAR(label.cx(), picture.cx(), slack) << button << " " << Describe(label) << " on " << Describe(picture);
        EXPECT_NEAR(label.cy(), picture.cy(), slack) << button << " " << Describe(label) << " on " << Describe(picture);
        EXPECT_TRUE(OnScreen(picture)) << button << " " << Describe(picture);
    }
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Shapes, PictureBoardFitTest, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
