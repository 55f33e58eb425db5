/*
 * Drives the screenshot script by queued key presses and checks what it saves, counts and says on
 * screen. A press of F raises the stored "ImageName" by one, asks the engine for a capture and
 * writes the result under that number. The fixture answers the capture itself, so no real picture
 * is needed and the requested factor can be inspected.
 */
#include "level/ScreenShotScript.h"

#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Gui.h"

namespace {

class ScreenShotScriptTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetCaptureHandler([this](std::string& png, int factor) {
            factors_.push_back(factor);
            png = "png";
            return true;
        });
    }
    std::vector<int> factors_;
};

TEST_F(ScreenShotScriptTest, EveryFPressCapturesUnderTheNextNumber) {
    // The store holds the last number used, so after 4 the pictures are 5 and 6.
    store().SetInt("ImageName", 4);
    LoadJson(
        R"({"version": 1, "objects": [{"name": "Shots", "components": [{"type": "ScreenShotScript", "resolutionX": 3}]}]})");
    auto& input = *engine().Get<rt::Input>();
    Frame();
    EXPECT_TRUE(factors_.empty());

    input.QueueKeyDown(rt::Key::F);
    Frame();
    // The key must come up before it can count as pressed anew. The space bar in between must
    // capture nothing.
    input.QueueKeyUp(rt::Key::F);
    Frame();
    input.QueueKeyDown(rt::Key::Space);
    Frame();
    input.QueueKeyDown(rt::Key::F);
    Frame();

    // Two captures, each at the component's "resolutionX" of 3.
    EXPECT_EQ(factors_, (std::vector<int>{3, 3}));
    EXPECT_EQ(testing_support::ReadFile(dir_.File("captures/Image5.png")), "png");
    EXPECT_EQ(testing_support::ReadFile(dir_.File("captures/Image6.png")), "png");
    EXPECT_EQ(store().GetInt("ImageName"), 6);
    EXPECT_EQ(log().Count("meknvlkefnvldknv"), 2u);
}

// The GUI texts of the last pass.
std::vector<std::string> GuiTexts(rt::Engine& e) {
    std::vector<std::string> out;
    for (const rt::GuiCommand& c : e.Get<rt::Gui>()->commands()) out.push_back(c.text);
    return out;
}

TEST_F(ScreenShotScriptTest, ACaptureSaysOnScreenWhereItWentForTwoSeconds) {
    store().SetInt("ImageName", 2);
    LoadJson(R"({"version": 1, "objects": [{"name": "Shots", "components": [{"type": "ScreenShotScript"}]}]})");
    auto& input = *engine().Get<rt::Input>();
    Frame();
    EXPECT_TRUE(GuiTexts(engine()).empty());
    input.QueueKeyDown(rt::Key::F);
    Frame(0.1f);
    EXPECT_EQ(GuiTexts(engine()), std::vector<std::string>{"Saved Image3.png"});
    Frames(18, 0.1f);  // 1.9 s after the press
    EXPECT_EQ(GuiTexts(engine()), std::vector<std::string>{"Saved Image3.png"});
    Frames(2, 0.1f);  // 2.1 s
    EXPECT_TRUE(GuiTexts(engine()).empty());

    // A capture that fails says so.
    engine().SetCaptureHandler([](std::string&, int) { return false; });
    input.QueueKeyUp(rt::Key::F);
    Frame();
    input.QueueKeyDown(rt::Key::F);
    Frame();
    // Number 3 was used by the first capture, so the failed one reports 4.
    EXPECT_EQ(GuiTexts(engine()), std::vector<std::string>{"Could not save Image4.png"});
}

}  // namespace
