// The in-level pause button of every level as the game ships it: a press is counted by the level
// controller ("AdCallNo"), opens the pause dialog with the game frozen, and shows one video at
// most, whichever of the two offers finds it ready.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "level/PauseMenuScript.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Ui.h"

namespace {

class PauseButtonTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    void Press(const std::string& path) {
        auto* button = Comp<rt::Button>(path);
        ASSERT_NE(button, nullptr) << path;
        button->Click();
    }
    rt::Adverts& ads() { return *engine().Get<rt::Adverts>(); }
};

TEST_P(PauseButtonTest, EveryPressIsCountedAndShowsOneVideoAtMost) {
    LoadScene("Level" + std::to_string(GetParam()));
    Frame(0.02f);
    Press("Canvas/Objective/Box/OkButton");  // the run starts and the pause button shows
    Frame(0.02f);
    struct Case {
        bool ready;
        int counted;  // "AdCallNo" after the press
        int videos;   // shown so far
        bool offeredEvenPress;
    };
    // Press 1 finds an even count: the controller offers the video and the dialog finds it gone.
    // Press 2: only the dialog offers it. Press 3, with none ready: nothing shows.
    const Case cases[] = {{true, 1, 1, true}, {true, 2, 2, false}, {false, 3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("press " + std::to_string(c.counted));
        ads().SetVideoReady(c.ready);
        log().Clear();
        Press("Canvas/PauseBtn");
        EXPECT_EQ(store().GetInt("AdCallNo"), c.counted);
        EXPECT_EQ(ads().videosShown(), c.videos);
        EXPECT_EQ(log().Contains("pause video offered"), c.offeredEvenPress);
        EXPECT_TRUE(PauseMenuScript::isGamePaused);
        EXPECT_EQ(engine().timeScale(), 0.0f);
        EXPECT_TRUE(Obj("Canvas/PauseDialog")->activeSelf());
        if (ads().showing()) ads().Finish(rt::ShowResult::Finished);
        Frame(0.02f);
        Press("Canvas/PauseDialog/Box/ResumeButton");
        EXPECT_FALSE(PauseMenuScript::isGamePaused);
        EXPECT_EQ(engine().timeScale(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, PauseButtonTest, ::testing::Range(1, 11));

}  // namespace
