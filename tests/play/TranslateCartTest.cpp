/*
 * Checks a cart that runs along +x by itself while the player object is moved sideways on its own.
 * The stored "Controls" value selects what moves the player: 1 the buttons, 2 the tilt, anything
 * else nothing. Lane switches are separate from that and set the cart's z at once, one lane a
 * call, going by the lane tracked in GetZPos. A stunt trigger stops the cart but leaves the side
 * control working.
 */
#include "play/TranslateCart.h"

#include "PlayFixture.h"

namespace {

class CartTest : public play_test::PlayFixture {
protected:
    // Runs the cart's first frame, which later distance checks have to count. The ramp lies 100
    // units below the track, so the cart does not hit it and the test decides when the trigger
    // fires.
    void StartCart(float z = TranslateCart::kCentreLaneZ) {
        // The cart heads along +x; its lanes are z positions.
        LoadJson(R"({"version": 1, "objects": [
          {"name": "Cart", "position": [0, 0, )" +
                 std::to_string(z) + R"(], "rotation": [0, 90, 0],
           "components": [{"type": "TranslateCart"}]},
          {"name": "Player", "tag": "Player"},
          {"name": "Ramp", "tag": "stunt", "position": [0, -100, 0],
           "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
        Frame(kFrame);
    }
    TranslateCart& cart() { return *Comp<TranslateCart>("Cart"); }
    float PlayerX() { return Obj("Player")->position().x; }
    float CartX() { return Obj("Cart")->position().x; }
    float CartZ() { return Obj("Cart")->position().z; }
};

TEST_F(CartTest, TheStoredModeChoosesButtonsTiltOrNothing) {
    struct Case {
        const char* what;
        int mode;  // 0: no stored "Controls"
        bool right, left;
        float tilt;
        float speed;  // of the player along x, units per second
    };
    const Case cases[] = {
        {"no mode: buttons do nothing", 0, true, false, 0.9f, 0},
        {"unknown mode", 3, true, false, 0.9f, 0},
        {"buttons: right", 1, true, false, 0, 5},
        {"buttons: left", 1, false, true, 0, -5},
        {"buttons: both held, right wins", 1, true, true, 0, 5},
        {"buttons: tilt is ignored", 1, false, false, 0.9f, 0},
        {"tilt exactly 0.2", 2, false, false, 0.2f, 0},
        {"tilt 0.21", 2, false, false, 0.21f, 5},
        {"tilt exactly -0.2", 2, false, false, -0.2f, 0},
        {"tilt -0.21", 2, true, false, -0.21f, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeEngine();
        if (c.mode) store().SetInt("Controls", c.mode);
        StartCart();
        input().SetAcceleration({c.tilt, 0, -1});
        // Despite its name this call acts as pressing the right button: it moves the player, not
        // the cart's lane, and holds until rightup.
        if (c.right) cart().CallSwitchLaneToRight();
        if (c.left) cart().leftdown();
        float x = PlayerX();
        Frames(16, kFrame);
        // Sixteen frames make 1 s, so the distance covered equals the speed in the table.
        EXPECT_NEAR(PlayerX() - x, c.speed, 1e-4f);
        // The cart runs forward whatever the mode.
        EXPECT_NEAR(CartX(), 17 * 10 * kFrame, 1e-3f);
    }
}

TEST_F(CartTest, ReleasingTheButtonsStopsTheSideMove) {
    store().SetInt("Controls", 1);
    StartCart();
    cart().CallSwitchLaneToRight();
    cart().rightup();
    cart().leftdown();
    cart().leftup();
    float x = PlayerX();
    Frame(kFrame);
    EXPECT_EQ(PlayerX(), x);
}

// The crash is handled once: the second trigger logs nothing more. Afterwards the cart's x stands
// still for a whole second while the held left button carries the player 5 units.
TEST_F(CartTest, TheFirstStuntCrashesTheCartForGoodButTheSideControlGoesOn) {
    store().SetInt("Controls", 1);
    StartCart();
    auto& ramp = *Comp<rt::BoxCollider>("Ramp");
    cart().OnTriggerEnter(ramp);
    EXPECT_TRUE(cart().isCrashed);
    cart().OnTriggerEnter(ramp);
    EXPECT_EQ(log().Count("santa"), 1u);
    float x = CartX();
    cart().leftdown();
    Frames(16, kFrame);
    EXPECT_EQ(CartX(), x);
    EXPECT_NEAR(PlayerX(), -5.0f, 1e-4f);
}

TEST_F(CartTest, LaneSwitchesFollowTheTrackedLane) {
    struct Case {
        const char* what;
        float start;
        bool toLeft;  // else to the centre
        float end;
    };
    const float L = TranslateCart::kLeftLaneZ, C = TranslateCart::kCentreLaneZ, R = TranslateCart::kRightLaneZ;
    const Case cases[] = {
        {"centre to left", C, true, L},  {"right to centre", R, true, C},  {"left stays left", L, true, L},
        {"left to centre", L, false, C}, {"right to centre", R, false, C}, {"centre stays", C, false, C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeEngine();
        StartCart(c.start);
        // The start position went through std::to_string, which writes six decimals, so this exact
        // match also shows that the lane value survived the text.
        ASSERT_EQ(cart().GetZPos, c.start);
        if (c.toLeft)
            cart().CallSwitchLaneToLeft();
        else
            cart().CallSwitchLaneToCentre();
        // No frame runs between the call and this check, so the switch has to be complete when the
        // call returns.
        EXPECT_EQ(CartZ(), c.end);
        EXPECT_EQ(cart().GetZPos, c.end);
        EXPECT_EQ(Obj("Cart")->position().y, 0.0f);
    }
    // Two steps from the right lane reach the left one.
    MakeEngine();
    // From the right lane one call reaches only the centre; the second call depends on the first
    // having updated the tracked lane.
    StartCart(R);
    cart().CallSwitchLaneToLeft();
    cart().CallSwitchLaneToLeft();
    EXPECT_EQ(CartZ(), L);
}

}  // namespace
