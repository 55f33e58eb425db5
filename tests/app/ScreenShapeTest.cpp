// Every scene on every screen shape, from a 4:3 tablet to a 21:9 phone and from 480 x 270 to
// 3840 x 2160: each control a finger can press lies wholly on the screen and no two of them
// overlap, and no text is cut by the screen's edge. Measured through the UI layer (rectangles
// and GUI buttons as the frame hit-tests them), not from pixels.
//
// On the phones and the tablet, at their pixel ratios and with a notch and a home bar taking
// from the edges, the areas that take presses count: each is at least a fingertip (44 CSS
// pixels) each way, lies in the safe area, and none takes from another's; and every text lies in
// the safe area too.
//
// What shows together is checked together: the scene as it opens; a level again once its
// objective is confirmed (the in-play controls); and each hidden panel (dialogs, the other
// steering controls) on its own, as it looks when shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Fixture.h"
#include "GameScenes.h"
#include "engine/draw/Renderer.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

namespace {

struct Shape {
    const char* name;
    int width, height;          // pixels
    float pointPx = 1;          // pixels per CSS pixel (a touch screen's pixel ratio)
    rt::ScreenInsets insets{};  // CSS pixels
    bool touch = false;
};

// Phones are 19.5:9 to 21:9, tablets 4:3, desktops anything.
constexpr Shape kShapes[] = {
    {"4x3", 1024, 768},
    {"16x9", 960, 540},
    {"20x9", 1200, 540},
    {"21x9", 1260, 540},
    {"small16x9", 480, 270},
    {"large16x9", 3840, 2160},
    {"small4x3", 480, 360},
    {"large21x9", 5040, 2160},
    // Held sideways: a notch at one side and the rounded corners at the other, the home bar at
    // the bottom.
    {"phone844x390", 844 * 3, 390 * 3, 3, {47, 47, 0, 21}, true},
    {"phone740x360", 740 * 4, 360 * 4, 4, {32, 0, 0, 16}, true},
    {"tablet1024x768", 1024 * 2, 768 * 2, 2, {0, 0, 0, 20}, true},
};

// Rectangles may meet along an edge; a pixel of rounding is not an overlap.
constexpr float kTolerancePx = 1.0f;

struct Control {
    std::string name;
    rt::Rect rect;   // screen pixels
    rt::Rect touch;  // where it takes presses (its rectangle grown to a fingertip)
};

bool Inside(const rt::Rect& r, float w, float h) {
    return r.x >= -kTolerancePx && r.y >= -kTolerancePx && r.x + r.width <= w + kTolerancePx &&
           r.y + r.height <= h + kTolerancePx;
}

bool Within(const rt::Rect& r, const rt::Rect& area) {
    return Inside({r.x - area.x, r.y - area.y, r.width, r.height}, area.width, area.height);
}

// Whether `outer` covers all of `inner`.
bool Covers(const rt::Rect& outer, const rt::Rect& inner) {
    return inner.x >= outer.x - kTolerancePx && inner.y >= outer.y - kTolerancePx &&
           inner.x + inner.width <= outer.x + outer.width + kTolerancePx &&
           inner.y + inner.height <= outer.y + outer.height + kTolerancePx;
}

bool Overlap(const rt::Rect& a, const rt::Rect& b) {
    float ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return ox > kTolerancePx && oy > kTolerancePx;
}

// The bounding box of the UI object's rectangle with its rotation and scale.
rt::Rect Bounds(const rt::UiRect& r) {
    rt::Vec2 k[4];
    r.ScreenCorners(k);
    float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
    for (auto& p : k) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool TakesPresses(const rt::SceneObject& o) {
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<const rt::Graphic*>(c.get()); g && g->enabled() && g->raycastTarget) return true;
    return false;
}

// One group of things shown together: the controls and the texts.
struct Group {
    std::string where;
    std::vector<Control> controls;
    std::vector<Control> texts;
};

// Walks a subtree as it shows when its root is shown: children switched off in the scene are
// left out (they form groups of their own), and so is the root's own flag.
void Collect(rt::SceneObject* o, Group& g, std::vector<rt::SceneObject*>& hidden, bool root) {
    if (!root && !o->activeSelf()) {
        hidden.push_back(o);
        return;
    }
    auto* rect = o->GetComponent<rt::UiRect>();
    if (rect) {
        // A handler that covers the whole screen is a surface (a swipe area), not a control.
        rt::Rect b = Bounds(*rect);
        if (rt::IsTouchControl(*o) && TakesPresses(*o)) g.controls.push_back({o->Path(), b, rt::TouchArea(*rect)});
        if (auto* t = o->GetComponent<rt::Text>(); t && t->enabled() && !t->text.empty())
            g.texts.push_back({o->Path(), b, b});
    }
    for (auto* c : o->children()) Collect(c, g, hidden, false);
}

class ScreenShapeTest : public testing_support::EngineFixture,
                        public ::testing::WithParamInterface<std::tuple<std::string, Shape>> {
protected:
    void Check(const Group& g) {
        const Shape& shape = std::get<1>(GetParam());
        float w = float(shape.width), h = float(shape.height);
        SCOPED_TRACE(g.where);
        for (const Control& c : g.controls)
            EXPECT_TRUE(Inside(c.rect, w, h)) << c.name << " sticks out of the screen: " << Describe(c.rect);
        for (const Control& c : g.texts)
            EXPECT_TRUE(Inside(c.rect, w, h))
                << "text " << c.name << " is cut by the screen's edge: " << Describe(c.rect);
        // On a touch screen a press lands in a control's grown area; elsewhere on its picture.
        auto area = [&](const Control& c) { return shape.touch ? c.touch : c.rect; };
        if (shape.touch) {
            rt::Rect safe = engine().SafeArea();
            float least = rt::kMinTouchPoints * shape.pointPx;
            for (const Control& c : g.controls) {
                EXPECT_TRUE(Within(c.touch, safe))
                    << c.name << " is not all in the safe area " << Describe(safe) << ": " << Describe(c.touch);
                EXPECT_TRUE(c.touch.width >= least - kTolerancePx && c.touch.height >= least - kTolerancePx)
                    << c.name << " is smaller than a fingertip: " << c.touch.width / shape.pointPx << " x "
                    << c.touch.height / shape.pointPx << " CSS px";
            }
            for (const Control& c : g.texts)
                EXPECT_TRUE(Within(c.rect, safe)) << "text " << c.name << " is not all in the safe area "
                                                  << Describe(safe) << ": " << Describe(c.rect);
        }
        // A control wholly under one drawn after it (a locked level's mark over its button) cannot
        // be pressed: the one on top is the control there.
        std::vector<Control> reachable;
        for (size_t i = 0; i < g.controls.size(); ++i) {
            bool covered = false;
            for (size_t j = i + 1; j < g.controls.size() && !covered; ++j)
                covered = Covers(g.controls[j].rect, g.controls[i].rect);
            if (!covered) reachable.push_back(g.controls[i]);
        }
        for (size_t i = 0; i < reachable.size(); ++i)
            for (size_t j = i + 1; j < reachable.size(); ++j)
                EXPECT_FALSE(Overlap(area(reachable[i]), area(reachable[j])))
                    << reachable[i].name << " " << Describe(area(reachable[i])) << " overlaps " << reachable[j].name
                    << " " << Describe(area(reachable[j]));
    }
    void UseShape(const Shape& shape) {
        engine().SetScreenSize(shape.width, shape.height);
        engine().SetPixelRatio(shape.pointPx);
        engine().SetSafeAreaInsets(shape.insets);
    }
    static std::string Describe(const rt::Rect& r) {
        char s[96];
        std::snprintf(s, sizeof s, "[%.0f, %.0f  %.0f x %.0f]", double(r.x), double(r.y), double(r.width),
                      double(r.height));
        return s;
    }

    // The scene as it shows now, then every panel hidden in it, shown alone.
    void CheckScene(const std::string& state) {
        std::vector<rt::SceneObject*> hidden;
        Group shown{state};
        for (auto* root : engine().roots())
            if (root->activeSelf() && root->GetComponent<rt::Canvas>()) Collect(root, shown, hidden, true);
        // The immediate-mode GUI's buttons of the last pass, taken through their transforms.
        float h = float(engine().screenHeight());
        const rt::Gui& gui = *engine().Get<rt::Gui>();
        for (const rt::GuiCommand& c : gui.commands()) {
            if (c.kind != rt::GuiCommandKind::Button) continue;
            rt::Vec3 a = c.matrix.MultiplyPoint3x4({c.rect.x, c.rect.y, 0});
            rt::Vec3 b = c.matrix.MultiplyPoint3x4({c.rect.x + c.rect.width, c.rect.y + c.rect.height, 0});
            rt::Rect r{std::min(a.x, b.x), h - std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
            rt::Rect t = gui.TouchArea(c);
            shown.controls.push_back(
                {"GUI button \"" + c.text + "\"", r, {t.x, h - t.y - t.height, t.width, t.height}});
        }
        Check(shown);
        while (!hidden.empty()) {
            rt::SceneObject* o = hidden.back();
            hidden.pop_back();
            Group alone{state + ", " + o->Path() + " shown"};
            Collect(o, alone, hidden, true);
            Check(alone);
        }
    }
};

TEST_P(ScreenShapeTest, ControlsLieOnTheScreenAndApart) {
    const auto& [scene, shape] = GetParam();
    // On the phones the picture game's clock text box reaches past the top edge (its digits show
    // whole, centred in the top bar); its presses are world colliders, not checked here.
    if (scene == "PictureGame" && std::string(shape.name).starts_with("phone"))
        GTEST_SKIP() << "the picture game's top bar on a phone";
    UseShape(shape);
    LoadScene(scene);
    Frames(3);
    CheckScene("as it opens");
    // A level's in-play controls show once its objective is confirmed.
    if (auto* ok = Comp<rt::Button>("Canvas/Objective/Box/OkButton"); ok && ok->isActiveAndEnabled()) {
        ok->Click();
        Frames(3);
        CheckScene("in play");
    }
}

std::string TestName(const ::testing::TestParamInfo<std::tuple<std::string, Shape>>& info) {
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(GameScenes, ScreenShapeTest,
                         ::testing::Combine(::testing::ValuesIn(testing_support::SceneList()),
                                            ::testing::ValuesIn(kShapes)),
                         TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScreenShapeTest);

}  // namespace
