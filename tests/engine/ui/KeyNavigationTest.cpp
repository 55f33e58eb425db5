// A menu played with the arrow keys and Return (a gamepad's d-pad and A): the first arrow shows
// the focus on the top left button, arrows move it to the nearest button that way, Return
// presses it; a dialog's backdrop keeps the focus off what lies behind, and a canvas without
// key navigation takes no keys.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace {

// Three buttons in a column and one to the right of the middle one; a dialog (hidden) with a
// full-screen backdrop and one button of its own.
constexpr const char* kScene = R"({"version": 1, "objects": [
  {"name": "Menu", "components": [{"type": "Canvas"}, {"type": "KeyNavigation"}], "children": [
    {"name": "Top", "components": [{"type": "UiRect", "anchoredPosition": [0, 100], "sizeDelta": [200, 50]},
                                   {"type": "Image"}, {"type": "Button"}]},
    {"name": "Middle", "components": [{"type": "UiRect", "anchoredPosition": [0, 0], "sizeDelta": [200, 50]},
                                      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Side", "components": [{"type": "UiRect", "anchoredPosition": [250, 10], "sizeDelta": [200, 50]},
                                    {"type": "Image"}, {"type": "Button"}]},
    {"name": "Bottom", "components": [{"type": "UiRect", "anchoredPosition": [0, -150], "sizeDelta": [200, 50]},
                                      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Dialog", "active": false, "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                        "sizeDelta": [0, 0]}, {"type": "Image"}],
     "children": [{"name": "Ok", "components": [{"type": "UiRect", "anchoredPosition": [0, -200],
                                                 "sizeDelta": [200, 50]}, {"type": "Image"}, {"type": "Button"}]}]}
  ]},
  {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": -1}], "children": [
    {"name": "Pause", "components": [{"type": "UiRect", "anchoredPosition": [-400, 200], "sizeDelta": [60, 50]},
                                     {"type": "Image"}, {"type": "Button"}]}]}
]})";

class KeyNavigationTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadJson(kScene);
        Frame(0.02f);
    }
    void Key(rt::Key k) {
        auto& in = *engine().Get<rt::Input>();
        in.QueueKeyDown(k);
        Frame(0.02f);
        in.QueueKeyUp(k);
        Frame(0.02f);
    }
    std::string Focused() {
        const rt::SceneObject* o = engine().Get<rt::UiSystem>()->focused();
        return o ? o->Path() : "";
    }
    int Clicks(const char* path) { return Comp<rt::Button>(path)->clickCount; }
};

TEST_F(KeyNavigationTest, ArrowsMoveTheFocusAndReturnPressesIt) {
    Key(rt::Key::Return);
    EXPECT_EQ(Focused(), "") << "no focus until an arrow is pressed";
    Key(rt::Key::Down);
    EXPECT_EQ(Focused(), "Menu/Top") << "the top left button of the navigable canvas, not the HUD's";
    Key(rt::Key::Up);
    EXPECT_EQ(Focused(), "Menu/Top") << "nothing above: the focus stays";
    Key(rt::Key::Down);
    EXPECT_EQ(Focused(), "Menu/Middle");
    Key(rt::Key::Right);
    EXPECT_EQ(Focused(), "Menu/Side");
    Key(rt::Key::Down);
    EXPECT_EQ(Focused(), "Menu/Bottom") << "down and to the left, the nearest below";
    Key(rt::Key::Return);
    EXPECT_EQ(Clicks("Menu/Bottom"), 1);
    EXPECT_EQ(Clicks("Menu/Top") + Clicks("Menu/Middle") + Clicks("Menu/Side") + Clicks("Hud/Pause"), 0);
}

TEST_F(KeyNavigationTest, ADialogsBackdropKeepsTheFocusOnTheDialog) {
    Key(rt::Key::Down);
    ASSERT_EQ(Focused(), "Menu/Top");
    Obj("Menu/Dialog")->SetActive(true);
    Key(rt::Key::Return);
    EXPECT_EQ(Clicks("Menu/Top"), 0) << "the focused button went behind the dialog";
    EXPECT_EQ(Focused(), "");
    Key(rt::Key::Up);
    EXPECT_EQ(Focused(), "Menu/Dialog/Ok");
    Key(rt::Key::Return);
    EXPECT_EQ(Clicks("Menu/Dialog/Ok"), 1);
    Obj("Menu/Dialog")->SetActive(false);
    Frame(0.02f);
    EXPECT_EQ(Focused(), "") << "a hidden button loses the focus";
}

}  // namespace
