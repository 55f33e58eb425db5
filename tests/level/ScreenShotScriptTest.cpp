#include "level/ScreenShotScript.h"

#include <string>
#include <utility>
#include <vector>

#include "Fixture.h"
#include "engine/input/Input.h"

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

}  // namespace
