// The scene's helpers: screens hidden by a message or a clip's end, the picture whose opacity
// shows its clips, and a UI button pressing a picture-game button.
#include "PictureScene.h"
#include "picturegame/HOGClipFlash.h"
#include "picturegame/HOGScreen.h"
#include "engine/draw/Render.h"

using namespace picturegame;
using namespace picturegame_test;

class ScreensAndClipsTest : public PictureGameTest {
protected:
    void LoadObjects(json objects) {
        json scene = {{"version", 1}, {"objects", std::move(objects)}};
        LoadJson(scene.dump());
        Frame(kDt);
    }
    float Alpha(const char* path) { return Comp<rt::SpriteRenderer>(path)->color.a; }
    rt::Animation& Player(const char* path) { return *Comp<rt::Animation>(path); }
};

TEST_F(ScreensAndClipsTest, AScreenHidesOnItsMessageAndAtTheEndOfAClipThatNamesIt) {
    json outro = {{"name", "Outro"}, {"length", 0.25}, {"endEvent", "Hide"}};
    LoadObjects(
        {{{"name", "Panel"}, {"components", {{{"type", "HOGScreen"}}, {{"type", "Animation"}, {"clips", {outro}}}}}},
         {{"name", "Banner"}, {"components", {{{"type", "HOGScreen"}}}}}});
    Obj("Banner")->SendMessage("Hide");
    EXPECT_FALSE(Obj("Banner")->activeSelf());
    Comp<HOGScreen>("Banner")->Show();
    EXPECT_TRUE(Obj("Banner")->activeSelf());

    Player("Panel").Play("Outro");
    Frames(3, kDt);  // 0.1875 s of the 0.25 s clip
    EXPECT_TRUE(Obj("Panel")->activeSelf());
    Frame(kDt);
    EXPECT_FALSE(Obj("Panel")->activeSelf());
}

TEST_F(ScreensAndClipsTest, ThePictureFadesInBlinksAndFadesOutWithItsClips) {
    json clips = {{{"name", "Intro"}, {"length", 0.25}},
                  {{"name", "Hint"}, {"length", 1.0}},
                  {{"name", "Find"}, {"length", 0.5}},
                  {{"name", "Icon"}, {"length", 0.5}}};
    LoadObjects({{{"name", "Pic"},
                  {"components",
                   {{{"type", "SpriteRenderer"}, {"color", {1, 0.5, 0.25, 1}}},
                    {{"type", "Animation"}, {"clips", clips}},
                    {{"type", "HOGClipFlash"}, {"blinksPerSecond", 2}, {"blinkAlpha", 0.2}}}}}});
    EXPECT_FLOAT_EQ(Alpha("Pic"), 1);

    // A frame's per-frame steps see the clip time before that frame's animation step.
    Player("Pic").Play("Find");
    Frames(5, kDt);  // half the clip
    EXPECT_FLOAT_EQ(Alpha("Pic"), 0.5f);
    EXPECT_FLOAT_EQ(Comp<rt::SpriteRenderer>("Pic")->color.r, 1);  // only the opacity changes
    EXPECT_FLOAT_EQ(Comp<rt::SpriteRenderer>("Pic")->color.g, 0.5f);

    Player("Pic").Play("Intro");
    Frames(3, kDt);  // half the intro
    EXPECT_FLOAT_EQ(Alpha("Pic"), 0.5f);

    Player("Pic").Play("Hint");
    Frames(5, kDt);  // a quarter second: half a blink, at its faintest
    EXPECT_NEAR(Alpha("Pic"), 0.2f, 1e-5f);
    Frames(4, kDt);  // a whole blink: fully shown again
    EXPECT_NEAR(Alpha("Pic"), 1.0f, 1e-5f);

    Player("Pic").Play("Icon");  // a clip it does not show
    Frame(kDt);
    EXPECT_FLOAT_EQ(Alpha("Pic"), 1);
    Frames(16, kDt);  // every clip over: opaque
    EXPECT_FLOAT_EQ(Alpha("Pic"), 1);
}

TEST_F(ScreensAndClipsTest, AUiButtonPressesAPictureGameButtonThroughItsPressOperation) {
    json binding = {{"target", "Canvas/Go"}, {"op", "Press"}};
    json go = {{"name", "Go"},
               {"components",
                {{{"type", "UiRect"}},
                 {{"type", "Image"}},
                 {{"type", "Button"}, {"onClick", {binding}}},
                 {{"type", "HOGbuttonLoadLevel"}, {"levelName", "PictureGame"}, {"delay", 0.125}}}}};
    LoadObjects({{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {go}}}});
    Comp<rt::Button>("Canvas/Go")->Click();
    EXPECT_FLOAT_EQ(Obj("Canvas/Go")->localScale().x, 1.1f);  // the press effect
    Frame(kDt);
    EXPECT_EQ(engine().sceneName(), "Test");
    Frames(3, kDt);
    EXPECT_EQ(engine().sceneName(), "PictureGame");
}
