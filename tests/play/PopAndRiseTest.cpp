#include "play/PopAndRise.h"

#include "PlayFixture.h"

namespace {

// The "+100 Cash" label of the lane levels, hidden until a find shows it.
class PopAndRiseTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(R"({"version": 1, "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "AddScoreText", "active": false, "components": [
              {"type": "UiRect", "anchoredPosition": [0, 120], "sizeDelta": [360, 50]},
              {"type": "Text", "text": "+100 Cash", "fontSize": 34}, {"type": "PopAndRise"}]}]}]})");
        Frame(kFrame);
    }
    rt::SceneObject& label() { return *Obj("Canvas/AddScoreText"); }
    int size() { return Comp<rt::Text>("Canvas/AddScoreText")->fontSize; }
    float height() { return Comp<rt::UiRect>("Canvas/AddScoreText")->anchoredPosition.y; }
};

TEST_F(PopAndRiseTest, PopsThenSettlesRisesThenStaysAndStartsOverEachShowing) {
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        label().SetActive(true);
        EXPECT_EQ(size(), 34);
        EXPECT_EQ(height(), 120);
        Frames(2, kFrame);  // the middle of the pop: a third larger and a bit
        EXPECT_EQ(size(), 46);
        EXPECT_FLOAT_EQ(height(), 125);
        Frames(6, kFrame);  // half a second: settled back, still rising
        EXPECT_EQ(size(), 34);
        EXPECT_FLOAT_EQ(height(), 140);
        Frames(24, kFrame);  // two seconds: it stopped after one and a half
        EXPECT_FLOAT_EQ(height(), 180);
        label().SetActive(false);  // hidden: the label's own place and size again
        EXPECT_EQ(size(), 34);
        EXPECT_EQ(height(), 120);
    }
}

}  // namespace
