// The indicators: the button-driven IndicatorScript (0.5 s blinks, toggling buttons, sound,
// headlight, horn) and the self-starting LeftIndicator (0.35 s cycles by delayed calls).
#include "Fixture.h"
#include "engine/audio/Audio.h"
#include "vehicle/IndicatorScript.h"
#include "vehicle/LeftIndicator.h"

namespace {

// Ten frames make the 0.5 s half period of IndicatorScript, and seven make the 0.35 s step of
// LeftIndicator.
constexpr float kDt = 0.05f;  // frame time: whole frames land on every half period

class IndicatorScriptTest : public testing_support::EngineFixture {
protected:
    // The base set-up runs before the scene is loaded. The frame after loading lets the script
    // start, and that start already puts both lamps out, so the lookups by path below have to
    // reach inactive objects too.
    void SetUp() override {
        EngineFixture::SetUp();
        LoadJson(R"({"version":1,"objects":[
            {"name":"Bus","components":[{"type":"IndicatorScript"}],"children":[
                {"name":"LeftIndi"}, {"name":"RightIndi"}, {"name":"SpotLight"}]},
            {"name":"HornSound","components":[{"type":"AudioSource"}]},
            {"name":"IndicatorSound","components":[{"type":"AudioSource"}]}]})");
        Frame(kDt);
        script = Comp<IndicatorScript>("Bus");
        left = Obj("Bus/LeftIndi");
        right = Obj("Bus/RightIndi");
        sound = Comp<rt::AudioSource>("IndicatorSound");
    }
    // Borrowed from the loaded scene and never freed here. Googletest builds a new fixture for
    // each test, so they are looked up afresh each time.
    IndicatorScript* script = nullptr;
    rt::SceneObject* left = nullptr;
    rt::SceneObject* right = nullptr;
    rt::AudioSource* sound = nullptr;
};

TEST_F(IndicatorScriptTest, SceneStartPutsLampsAndSoundsOut) {
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    EXPECT_FALSE(sound->enabled());
    EXPECT_FALSE(Comp<rt::AudioSource>("HornSound")->enabled());
    EXPECT_TRUE(Obj("Bus/SpotLight")->activeSelf());  // the headlight stays as the scene has it
}

// The blink starts with its dark half: dark up to 0.5 s, lit up to 1.0 s, then dark again. Each
// change is checked one frame before it is due and on the frame itself, so a shift of a single
// frame fails the test.
TEST_F(IndicatorScriptTest, LeftBlinksDarkFirstWithAOneSecondPeriod) {
    script->LeftIndicatorButtonclicked();
    EXPECT_TRUE(script->isLeft);
    EXPECT_TRUE(sound->enabled());
    EXPECT_FALSE(left->activeSelf());  // dark for the first half second
    Frames(9, kDt);                    // 0.45 s
    EXPECT_FALSE(left->activeSelf());
    Frame(kDt);  // 0.5 s
    EXPECT_TRUE(left->activeSelf());
    Frames(9, kDt);  // 0.95 s
    EXPECT_TRUE(left->activeSelf());
    Frame(kDt);  // 1.0 s
    EXPECT_FALSE(left->activeSelf());
    Frames(10, kDt);  // 1.5 s
    EXPECT_TRUE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
}

// The second press comes at 0.25 s, in the dark half, so the lamp has not been lit yet.
TEST_F(IndicatorScriptTest, SameButtonAgainSwitchesOff) {
    script->LeftIndicatorButtonclicked();
    Frames(5, kDt);
    script->LeftIndicatorButtonclicked();
    EXPECT_FALSE(script->isLeft);
    EXPECT_FALSE(sound->enabled());
    // 1.5 s is longer than a whole period, so a blink that was still running would have lit the
    // lamp, and would be lit again at the end.
    Frames(30, kDt);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
}

// One press both ends the left blink and starts the right one, with no press in between to switch
// off. The sound stays enabled throughout because an indicator is still on.
TEST_F(IndicatorScriptTest, AnotherButtonMovesStraightToItsBlinker) {
    script->LeftIndicatorButtonclicked();
    Frames(12, kDt);  // left lit
    ASSERT_TRUE(left->activeSelf());
    script->RightIndicatorButtonclicked();
    EXPECT_FALSE(script->isLeft);
    EXPECT_TRUE(script->isRight);
    EXPECT_TRUE(sound->enabled());
    // 40 frames are 2.0 s, two full periods. Looking at the left lamp after each frame catches
    // even a short flash that a single check at the end would miss.
    for (int i = 0; i < 40; ++i) {
        Frame(kDt);
        EXPECT_FALSE(left->activeSelf());
    }
    Frames(10, kDt);  // 0.5 s into the next period after 2.0 s: lit
    EXPECT_TRUE(right->activeSelf());
}

// Both lamps must change on the same frame: nine frames reach 0.45 s with both dark, and the tenth
// reaches 0.5 s with both lit.
TEST_F(IndicatorScriptTest, HazardBlinksBothLampsTogether) {
    script->CenterIndicatorButtonclicked();
    EXPECT_TRUE(script->isCenter);
    for (int i = 0; i < 9; ++i) {
        Frame(kDt);
        EXPECT_FALSE(left->activeSelf());
        EXPECT_FALSE(right->activeSelf());
    }
    Frame(kDt);
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
}

// Each press flips the flag and then shows the light to match it: true keeps it lit, false hides
// it, true lights it again.
TEST_F(IndicatorScriptTest, LightButtonTogglesFromAnUnlitFlag) {
    // Lit in the scene, but the flag starts false: the first press keeps it lit.
    script->LightButtonClicked();
    EXPECT_TRUE(Obj("Bus/SpotLight")->activeSelf());
    script->LightButtonClicked();
    EXPECT_FALSE(Obj("Bus/SpotLight")->activeSelf());
    script->LightButtonClicked();
    EXPECT_TRUE(Obj("Bus/SpotLight")->activeSelf());
}

TEST_F(IndicatorScriptTest, HornPlaysWhileHeld) {
    auto* horn = Comp<rt::AudioSource>("HornSound");
    script->hornButtonDown();
    EXPECT_TRUE(horn->enabled());
    script->hornButtonUp();
    EXPECT_FALSE(horn->enabled());
    // Differs from hornButtonDown only in its capital H, but C++ treats the two as separate
    // methods. Calling this one must leave the horn off.
    script->HornButtonDown();  // bound but idle
    EXPECT_FALSE(horn->enabled());
}

// Has no set-up of its own, because its test loads a scene where the script and the headlight sit
// on unrelated objects.
class IndicatorLookupTest : public testing_support::EngineFixture {};

TEST_F(IndicatorLookupTest, FindsAHeadlightHiddenInTheScene) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Controls","components":[{"type":"IndicatorScript"}]},
        {"name":"Bus","children":[{"name":"SpotLight","active":false}]}]})");
    Frame(kDt);
    auto* script = Comp<IndicatorScript>("Controls");
    // Stops the test here if the lookup found nothing, before the button is pressed. The light is
    // inactive from the start, so a search of active objects alone would miss it.
    ASSERT_NE(script->MyLight, nullptr);
    script->LightButtonClicked();
    EXPECT_TRUE(Obj("Bus/SpotLight")->activeSelf());
}

class LeftIndicatorTest : public testing_support::EngineFixture {
protected:
    // The frame run here is the zero point for the times in the tests below: the left lamp is lit
    // in it, and the first dark step is due seven frames later.
    void SetUp() override {
        EngineFixture::SetUp();
        LoadJson(R"({"version":1,"objects":[
            {"name":"Blinker","components":[{"type":"LeftIndicator"}]},
            {"name":"LeftLight"}, {"name":"RightLight"},
            {"name":"HornSound","components":[{"type":"AudioSource"}]}]})");
        Frame(kDt);  // starts: "indicator", then "left", left lamp lit
        script = Comp<LeftIndicator>("Blinker");
        left = Obj("LeftLight");
        right = Obj("RightLight");
    }
    LeftIndicator* script = nullptr;
    rt::SceneObject* left = nullptr;
    rt::SceneObject* right = nullptr;
};

// Lit for 0.35 s, dark for 0.35 s, then lit again at 0.70 s. Each light-up logs "left", so the
// count is 2 after one full cycle.
TEST_F(LeftIndicatorTest, StartsBlinkingLeftAtTheSceneStart) {
    EXPECT_EQ(log().Texts(), (std::vector<std::string>{"indicator", "left"}));
    EXPECT_TRUE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    EXPECT_FALSE(Comp<rt::AudioSource>("HornSound")->enabled());
    Frames(6, kDt);  // 0.30 s after the start
    EXPECT_TRUE(left->activeSelf());
    Frame(kDt);  // 0.35 s: dark
    EXPECT_FALSE(left->activeSelf());
    // The flag goes out with the lamp in the dark half, though the cycle itself is still running.
    EXPECT_FALSE(script->isLeftIndicator);
    Frames(7, kDt);  // 0.70 s: lit again
    EXPECT_TRUE(left->activeSelf());
    EXPECT_EQ(log().Count("left"), 2u);
}

// A call while the lamp is lit must not move the timing. It comes at 0.15 s, and four more frames
// reach 0.35 s, where the lamp goes dark. A restarted cycle would have kept it lit until 0.50 s.
TEST_F(LeftIndicatorTest, LeftOnWhileLitOnlyLogs) {
    Frames(3, kDt);
    script->leftindicatoron();
    EXPECT_EQ(log().Count("left"), 2u);
    Frames(4, kDt);  // the first cycle's dark step still comes at 0.35 s
    EXPECT_FALSE(left->activeSelf());
}

// A call in the dark half starts a new cycle at 0.40 s, so the next dark step is due at 0.75 s.
// The sixth frame after the call falls on 0.70 s, when the old cycle would have acted.
TEST_F(LeftIndicatorTest, LeftOnWhileDarkRestartsLit) {
    Frames(8, kDt);  // 0.40 s: dark since 0.35 s
    ASSERT_FALSE(left->activeSelf());
    script->leftindicatoron();
    EXPECT_TRUE(left->activeSelf());
    Frames(6, kDt);  // 0.30 s after the restart: still lit (the old 0.70 s light-up was cancelled)
    EXPECT_TRUE(left->activeSelf());
    Frame(kDt);
    EXPECT_FALSE(left->activeSelf());
}

// The left lamp goes out in the call itself, without waiting for its dark step. The right lamp
// then keeps the same 0.35 s steps, and the left must not come back on its own.
TEST_F(LeftIndicatorTest, RightTakesOverAndLeftCanComeBack) {
    script->rightindicatoron();
    EXPECT_TRUE(log().Contains("right"));
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    Frames(7, kDt);
    EXPECT_FALSE(right->activeSelf());
    Frames(7, kDt);
    EXPECT_TRUE(right->activeSelf());
    EXPECT_FALSE(left->activeSelf());
    // The right cycle took over while the left lamp was lit; left still starts again.
    script->leftindicatoron();
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(script->isLeftIndicator);
}

// Unlike the left call, a right call while lit starts the cycle again. The second call comes at
// 0.20 s, so the lamp is still lit at 0.50 s, past the first cycle's dark step at 0.35 s, and goes
// dark at 0.55 s.
TEST_F(LeftIndicatorTest, RightTwiceRestartsTheCycle) {
    script->rightindicatoron();
    Frames(4, kDt);
    script->rightindicatoron();
    Frames(6, kDt);  // 0.30 s after the second call: lit
    EXPECT_TRUE(right->activeSelf());
    Frame(kDt);
    EXPECT_FALSE(right->activeSelf());
    EXPECT_EQ(log().Count("right"), 2u);
}

// Despite its name, the call starts a blink on both lamps. It begins lit, where the hazard blink
// of IndicatorScript begins dark, and takes over from the left cycle already running.
TEST_F(LeftIndicatorTest, StopLightsBlinkBothLamps) {
    script->StopIndicator();
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    Frames(7, kDt);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    Frames(7, kDt);
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
}

}  // namespace
