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
        engine().SetCaptureHandler([this](const std::string& path, int factor) {
            captures_.emplace_back(path, factor);
            return true;
        });
    }
    std::vector<std::pair<std::string, int>> captures_;
};

TEST_F(ScreenShotScriptTest, EveryFPressCapturesUnderTheNextNumber) {
    store().SetInt("ImageName", 4);
    LoadJson(R"({"version": 1, "objects": [{"name": "Shots", "components": [{"type": "ScreenShotScript", "resolutionX": 3}]}]})");
    auto& input = *engine().Get<rt::Input>();
    Frame();
    EXPECT_TRUE(captures_.empty());

    input.QueueKeyDown(rt::Key::F);
    Frame();
    input.QueueKeyUp(rt::Key::F);
    Frame();
    input.QueueKeyDown(rt::Key::Space);
    Frame();
    input.QueueKeyDown(rt::Key::F);
    Frame();

    ASSERT_EQ(captures_.size(), 2u);
    EXPECT_EQ(captures_[0].second, 3);
    EXPECT_NE(captures_[0].first.find("Image5.png"), std::string::npos) << captures_[0].first;
    EXPECT_NE(captures_[1].first.find("Image6.png"), std::string::npos) << captures_[1].first;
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
    engine().SetCaptureHandler([](const std::string&, int) { return false; });
    input.QueueKeyUp(rt::Key::F);
    Frame();
    input.QueueKeyDown(rt::Key::F);
    Frame();
    EXPECT_EQ(GuiTexts(engine()), std::vector<std::string>{"Could not save Image4.png"});
}

}  // namespace
