// The picture game's buttons, sound toggle, screen fitting, real-time wait, shake and the
// hidden object's own appearance.
#include "PictureScene.h"
#include "picturegame/ScreenFitting.h"
#include "picturegame/HOGButtonFunction.h"
#include "picturegame/HOGShakeTarget.h"
#include "picturegame/HOGbuttonLoadLevel.h"
#include "picturegame/HOGtoggleSound.h"
#include "picturegame/Wait.h"
#include "engine/core/Camera.h"
#include "engine/draw/Render.h"

using namespace picturegame;
using namespace picturegame_test;

class PictureButtonsTest : public PictureGameTest {
protected:
    // Builds a button from one component plus a sprite renderer, which the sound toggle needs for
    // its picture.
    static json Button(const char* name, json component) {
        return {{"name", name}, {"components", {std::move(component), {{"type", "SpriteRenderer"}}}}};
    }
    // Adds the two audio sources that the buttons name, "Sfx" for clicks and "Music" with a clip
    // of its own, then runs one frame so that the scripts have started before a test taps
    // anything.
    void LoadButtons(json objects) {
        objects.push_back({{"name", "Sfx"}, {"components", {{{"type", "AudioSource"}}}}});
        objects.push_back({{"name", "Music"}, {"components", {{{"type", "AudioSource"}, {"clip", "theme"}}}}});
        json scene = {{"version", 1}, {"objects", objects}};
        LoadJson(scene.dump());
        Frame(0.02f);
    }
    rt::AudioSource& sfx() { return *Comp<rt::AudioSource>("Sfx"); }
};

TEST_F(PictureButtonsTest, EveryButtonSwellsByATenthAndShrinksBackOnPhysicsSteps) {
    LoadButtons({Button("Function", {{"type", "HOGButtonFunction"}}), Button("Load", {{"type", "HOGbuttonLoadLevel"}}),
                 Button("Toggle", {{"type", "HOGtoggleSound"}, {"sprites", {"off", "on"}}})});
    for (const char* name : {"Function", "Load", "Toggle"}) {
        SCOPED_TRACE(name);
        rt::SceneObject* b = Obj(name);
        Tap(b);
        // The swelling takes place within the tap itself, before any frame has run.
        EXPECT_FLOAT_EQ(b->localScale().x, 1.1f);
        EXPECT_FLOAT_EQ(b->localScale().z, 1.1f);
        // Each frame of 0.02 s is one physics step and takes 0.02 off x and y: 1.1, 1.08, 1.06,
        // 1.04, 1.02.
        for (float expected : {1.08f, 1.06f, 1.04f, 1.02f}) {
            Frame(0.02f);
            EXPECT_FLOAT_EQ(b->localScale().x, expected);
            EXPECT_EQ(b->localScale().y, b->localScale().x);
            EXPECT_FLOAT_EQ(b->localScale().z, 1.1f) << "z is left alone while shrinking";
        }
        Frame(0.02f);
        // The fifth step ends the effect. The scale is set to exactly one, which also brings z
        // back from 1.1, and leaves no rounding error to build up over many taps.
        EXPECT_EQ(b->localScale(), rt::Vec3::One());
    }
}

TEST_F(PictureButtonsTest, PressWithoutEffectOnlyClicks) {
    LoadButtons({Button(
        "Plain",
        {{"type", "HOGButtonFunction"}, {"clickEffect", false}, {"soundSource", "Sfx"}, {"soundClick", "click"}})});
    Tap(Obj("Plain"));
    EXPECT_EQ(Obj("Plain")->localScale(), rt::Vec3::One());
    EXPECT_EQ(sfx().oneShotCount, 1);
    EXPECT_EQ(sfx().lastOneShot, "click");
}

TEST_F(PictureButtonsTest, FunctionButtonSendsItsOperationAfterTheDelay) {
    SceneSetup setup;
    setup.extraObjects = {{{"name", "Sfx"}, {"components", {{{"type", "AudioSource"}}}}},
                          Button("Go", {{"type", "HOGButtonFunction"},
                                        {"functionTarget", "GameController"},
                                        {"functionName", "StartTimer"},
                                        {"functionDelay", 0.5},
                                        {"soundSource", "Sfx"},
                                        {"soundClick", "click"}}),
                          Button("Nowhere", {{"type", "HOGButtonFunction"}, {"functionName", "StartTimer"}})};
    Load(setup);
    // It runs for as long as the other button's delay, so a message sent by mistake would have
    // arrived.
    Tap(Obj("Nowhere"));  // no target: only the press effect
    RunFor(0.5f, kDt);
    EXPECT_TRUE(controller().isPaused);

    Tap(Obj("Go"));
    EXPECT_EQ(Comp<rt::AudioSource>("Sfx")->lastOneShot, "click");
    // A frame here is 0.0625 s, so seven make 0.4375 s and the eighth reaches the delay of 0.5 s.
    // The click sounds at once; the message waits.
    Frames(7, kDt);
    EXPECT_TRUE(controller().isPaused);
    Frame(kDt);
    EXPECT_FALSE(controller().isPaused);
}

TEST_F(PictureButtonsTest, LoadButtonLoadsItsSceneHalfASecondAfterTheClick) {
    LoadButtons({Button("Load", {{"type", "HOGbuttonLoadLevel"},
                                 {"levelName", "NoSuchScene"},
                                 {"soundSource", "Sfx"},
                                 {"soundClick", "click"}}),
                 Button("Empty", {{"type", "HOGbuttonLoadLevel"}})});
    // Both are tapped together, so by the time the named load is reported the empty one would have
    // been due as well.
    Tap(Obj("Empty"));
    Tap(Obj("Load"));
    EXPECT_EQ(sfx().oneShotCount, 1);
    Frames(24, 0.02f);  // 0.48 s
    // The scene name is unknown on purpose: the complaint in the log marks the moment of the load
    // without a scene having to exist.
    EXPECT_FALSE(log().Contains("unknown scene \"NoSuchScene\""));
    Frame(0.02f);
    EXPECT_TRUE(log().Contains("unknown scene \"NoSuchScene\"")) << "the load was asked for at 0.5 s";
    EXPECT_EQ(log().Count("unknown scene \"\""), 0u) << "a button without a scene name loads nothing";
}

TEST_F(PictureButtonsTest, SoundToggleStartsOnFlipsAndRemembersTheChoice) {
    LoadButtons({Button("Toggle", {{"type", "HOGtoggleSound"},
                                   {"soundObject", "Music"},
                                   {"sprites", {"off", "on"}},
                                   {"soundSource", "Sfx"},
                                   {"soundClick", "click"}})});
    auto* picture = Comp<rt::SpriteRenderer>("Toggle");
    auto* music = Comp<rt::AudioSource>("Music");
    // The fallback of -1 tells a missing key from a stored 0. The toggle has written its starting
    // value, 1, without being tapped.
    EXPECT_EQ(store().GetFloat("MusicVolume", -1), 1.0f);
    // The value picks the picture from the list, 0 for "off" and 1 for "on", and is used directly
    // as the music's volume.
    EXPECT_EQ(picture->sprite, "on");
    EXPECT_EQ(music->volume, 1.0f);

    Tap(Obj("Toggle"));
    EXPECT_EQ(store().GetFloat("MusicVolume", -1), 0.0f);
    EXPECT_EQ(picture->sprite, "off");
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_EQ(sfx().oneShotCount, 1);

    Frame(0.02f);
    Reopen();  // the choice outlives the scene and the program
    // This toggle has no click sound set up, and its tap must still work.
    LoadButtons({Button("Toggle", {{"type", "HOGtoggleSound"}, {"soundObject", "Music"}, {"sprites", {"off", "on"}}})});
    // The stored 0 wins over the component's own starting value.
    EXPECT_EQ(Comp<HOGtoggleSound>("Toggle")->currentValue, 0.0f);
    EXPECT_EQ(Comp<rt::SpriteRenderer>("Toggle")->sprite, "off");
    EXPECT_EQ(Comp<rt::AudioSource>("Music")->volume, 0.0f);
    Tap(Obj("Toggle"));
    EXPECT_EQ(store().GetFloat("MusicVolume", -1), 1.0f);
    EXPECT_EQ(Comp<rt::AudioSource>("Music")->volume, 1.0f);
}

TEST_F(PictureButtonsTest, SoundToggleUnderItsOwnKeyWithoutMusicStillFlips) {
    LoadButtons({Button("Toggle", {{"type", "HOGtoggleSound"},
                                   {"playerPref", "EffectsVolume"},
                                   {"currentValue", 0},
                                   {"sprites", {"off", "on"}}})});
    // The starting value of 0 is stored under the toggle's own key and the usual key stays
    // untouched, so two toggles can keep separate choices.
    EXPECT_EQ(store().GetFloat("EffectsVolume", -1), 0.0f);
    EXPECT_FALSE(store().HasKey("MusicVolume"));
    Tap(Obj("Toggle"));
    EXPECT_EQ(store().GetFloat("EffectsVolume", -1), 1.0f);
    EXPECT_EQ(Comp<rt::SpriteRenderer>("Toggle")->sprite, "on");
}

TEST_F(PictureButtonsTest, StoredValueOutsideTheCodingShowsNoPicture) {
    // With two pictures only 0 and 1 are valid places in the list. The 7 must clear the picture
    // rather than read past the end.
    store().SetFloat("MusicVolume", 7);
    LoadButtons({Button("Toggle", {{"type", "HOGtoggleSound"}, {"sprites", {"off", "on"}}})});
    EXPECT_EQ(Comp<rt::SpriteRenderer>("Toggle")->sprite, "");
}

class AspectFittingTest : public testing_support::EngineFixture {
protected:
    // Loads a camera with the given table at the given screen size. The size is set before the
    // scene, because the fitting is done when the scene starts. The values 3 for the camera, z 9
    // for the background and z 7 for the bar are unlike anything in the tables, so whatever the
    // fitting leaves alone can be recognised.
    void LoadAt(int width, int height, json table) {
        engine().SetScreenSize(width, height);
        json scene = {{"version", 1},
                      {"objects",
                       {{{"name", "Camera"},
                         {"components",
                          {{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 3}},
                           {{"type", "HOGAspectRatios"},
                            {"backgroundObject", "Background"},
                            {"topBarObject", "TopBar"},
                            {"customAspect", std::move(table)}}}}},
                        {{"name", "Background"}, {"scale", {1, 1, 9}}},
                        {{"name", "TopBar"}, {"position", {0, 0, 7}}}}}};
        LoadJson(scene.dump());
        Frame(0.02f);
    }
    float cameraSize() { return Comp<rt::Camera>("Camera")->orthographicSize; }
};

TEST_F(AspectFittingTest, ScreenTakesTheRecordOfItsShape) {
    // The first record names no camera size, and the expected 5 is the record's default, not the 3
    // of the scene.
    json table = {{{"aspect", {16, 9}}},
                  {{"aspect", {5, 3}}, {"cameraSize", 6}, {"backgroundScale", {3, 2.2}}, {"topBarPosition", {0, 4.5}}},
                  {{"aspect", {16, 10}}, {"cameraSize", 7}},
                  {{"aspect", {19.5, 9}}, {"cameraSize", 8}}};
    struct Case {
        int w, h;
        float size;
    };
    // Shapes are compared, not pixels: 1920 x 1080 and 2560 x 1440 are both 16:9, 800 x 480 is
    // 5:3, and 2340 / 1080 equals 19.5 / 9. A square screen matches no record and keeps 3.
    for (Case c :
         {Case{1920, 1080, 5}, {2560, 1440, 5}, {800, 480, 6}, {1280, 800, 7}, {2340, 1080, 8}, {1000, 1000, 3}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        LoadAt(c.w, c.h, table);
        EXPECT_EQ(cameraSize(), c.size);
    }
    LoadAt(800, 480, table);
    // A record gives x and y; the depth, 9 here and 7 for the bar, remains the scene's.
    EXPECT_EQ(Obj("Background")->localScale(), rt::Vec3(3, 2.2f, 9));
    EXPECT_EQ(Obj("TopBar")->position(), rt::Vec3(0, 4.5f, 7));
    LoadAt(1000, 1000, table);
    EXPECT_EQ(Obj("Background")->localScale(), rt::Vec3(1, 1, 9)) << "no match keeps the scene's values";
}

// 16:9 and 32:18 are the same shape, so both records match this screen. The second one's values
// must stand in full, which means the search does not stop at the first match.
TEST_F(AspectFittingTest, LaterMatchingRecordDecides) {
    LoadAt(1920, 1080,
           {{{"aspect", {16, 9}}, {"cameraSize", 5}, {"backgroundScale", {3.5, 2}}},
            {{"aspect", {32, 18}}, {"cameraSize", 5.5}, {"backgroundScale", {4, 2.5}}, {"topBarPosition", {1, 3}}}});
    EXPECT_EQ(cameraSize(), 5.5f);
    EXPECT_EQ(Obj("Background")->localScale(), rt::Vec3(4, 2.5f, 9));
    EXPECT_EQ(Obj("TopBar")->position(), rt::Vec3(1, 3, 7));
}

TEST_F(AspectFittingTest, EmptyTableChangesNothing) {
    LoadAt(1920, 1080, json::array());
    EXPECT_EQ(cameraSize(), 3.0f);
    EXPECT_EQ(Obj("TopBar")->position(), rt::Vec3(0, 0, 7));
}

namespace {
// The coroutine keeps references to the clock and the flag across its suspension, so both must
// outlive the wait.
rt::Routine AwaitRealSeconds(const rt::Time& clock, float seconds, bool& done) {
    co_await Wait::WaitForSecRealtime(clock, seconds);
    done = true;
}
}  // namespace

TEST_F(PictureGameTest, RealTimeWaitEndsWhileTheGameIsStopped) {
    LoadJson(R"({"version": 1, "objects": [{"name": "W", "components": [{"type": "Wait"}]}]})");
    Frame(kDt);
    // At time scale 0 game time stands still, so a wait that counted it would never end.
    engine().SetTimeScale(0);
    const double gameTime = engine().time().time;
    bool done = false;
    Comp<Wait>("W")->StartRoutine(AwaitRealSeconds(engine().time(), 2, done));
    Frames(31, kDt);  // 1.9375 s
    EXPECT_FALSE(done);
    Frame(kDt);
    EXPECT_TRUE(done);
    // Confirms that the two seconds passed in real time alone.
    EXPECT_EQ(engine().time().time, gameTime);
}

TEST_F(PictureGameTest, ShakeJittersTheBoardAndPutsItBack) {
    Load();
    rt::SceneObject* board = Obj("Board");
    auto* shake = Comp<HOGShakeTarget>("GameController");
    // The shake does not use this new place: it jitters around (1, 2, 3), where the board stood
    // when the scene started, and puts it back there.
    board->SetPosition({4, 4, 4});  // moved after the scene start
    shake->StartShake();
    Frame(kDt);
    // The jitter is random, so only its limit can be checked: the strength of 0.2 to either side
    // on x and y.
    EXPECT_LE(std::abs(board->position().x - 1), 0.2f);
    EXPECT_LE(std::abs(board->position().y - 2), 0.2f);
    EXPECT_EQ(board->position().z, 3.0f) << "no strength in z";
    // One frame brings the strength down from 0.2 to 0.16, so the jitter fades.
    EXPECT_FLOAT_EQ(shake->strength.x, 0.16f);
    RunFor(1, kDt);
    EXPECT_FALSE(shake->isShaking);
    EXPECT_EQ(board->position(), rt::Vec3(1, 2, 3));

    shake->StartShake();  // a new shake starts at full strength again
    // Strength and duration have both been worn down by the first shake; without being restored,
    // the second would be weak or over at once.
    EXPECT_FLOAT_EQ(shake->strength.x, 0.2f);
    EXPECT_EQ(shake->shakeTime, 1.0f);
}

TEST_F(PictureGameTest, ShakeWithoutTargetShakesItsOwnObject) {
    LoadJson(R"({"version": 1, "objects": [{"name": "S", "position": [1, 1, 0],
      "components": [{"type": "HOGShakeTarget", "strength": [0.5, 0, 0], "shakeTime": 0.125}]}]})");
    Frame(kDt);
    Comp<HOGShakeTarget>("S")->StartShake();
    Frame(kDt);
    EXPECT_LE(std::abs(Obj("S")->position().x - 1), 0.5f);
    // Twice the shake time of 0.125 s, so the shake is certainly over.
    RunFor(0.25f, kDt);
    EXPECT_EQ(Obj("S")->position(), rt::Vec3(1, 1, 0));
    EXPECT_FALSE(Comp<HOGShakeTarget>("S")->isShaking);
}

TEST_F(PictureGameTest, CopyStaysInvisibleForItsDelayThenPlaysItsIntro) {
    LoadJson(PictureScene({}));
    // A copy made by hand, with the delay level creation would draw.
    auto* copy = engine().Instantiate(engine().FindTemplate("Apple"), {0, 0, 0}, rt::Quat::Identity());
    // A scale other than one shows that the copy gets its own size back after hiding, not a
    // standard one.
    copy->SetLocalScale({2, 2, 2});
    // Slightly more than one frame of 0.0625 s, so the copy must remain hidden for one frame and
    // appear in the next.
    copy->GetComponent<HOGhiddenObject>()->animationDelay = 0.07f;
    // The second copy keeps its delay unset, for comparison: it is visible at full size from the
    // start.
    auto* still = engine().Instantiate(engine().FindTemplate("Pear"), {0, 0, 0}, rt::Quat::Identity());
    Frame(kDt);  // the copy starts and hides
    Frame(kDt);  // 0.0625 s of its 0.07 s
    EXPECT_EQ(copy->localScale(), rt::Vec3::Zero());
    EXPECT_EQ(copy->GetComponent<rt::Animation>()->playCount, 0);
    Frame(kDt);  // 0.125 s
    EXPECT_EQ(copy->localScale(), rt::Vec3(2, 2, 2));
    EXPECT_EQ(copy->GetComponent<rt::Animation>()->currentClip(), "Intro");
    EXPECT_EQ(still->localScale(), rt::Vec3::One());
    EXPECT_EQ(still->GetComponent<rt::Animation>()->playCount, 0) << "no delay, no intro";
}
