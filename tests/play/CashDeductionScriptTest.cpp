/*
 * Checks what hitting an obstacle costs the runner: 100 from the stored cash, a refreshed label, a
 * pop-up for 1.5 seconds and a buzz. Most tests load a small scene with two obstacles that share
 * one label, one pop-up and one stored amount, then call the collision handlers directly instead
 * of running physics. Time passes only through the frames a test asks for, 1/16 s each. One test
 * draws a real level and examines its pixels.
 */
#include "play/CashDeductionScript.h"

#include <algorithm>

#include "PlayFixture.h"
#include "engine/draw/Renderer.h"
#include "engine/ui/Ui.h"

namespace {

class PenaltyTest : public play_test::PlayFixture {
protected:
    void StartLevel(int cash) {
        // Stored before the scene loads, because the scene start reads the cash to fill the label.
        store().SetInt("UserCash", cash);
        LoadJson(R"({"version": 1, "objects": [
          {"name": "CashPopUp"},
          {"name": "Cash", "components": [{"type": "Text"}]},
          {"name": "A", "components": [{"type": "CashDeductionScript", "cashText": "Cash"}]},
          {"name": "B", "components": [{"type": "CashDeductionScript", "cashText": "Cash"}]},
          {"name": "Runner", "tag": "Player"},
          {"name": "Rock"}]})");
        Frame(kFrame);
    }
    CashDeductionScript& obstacle(const char* name) { return *Comp<CashDeductionScript>(name); }
    rt::Collision With(const char* name) {
        rt::Collision c;
        c.other = Obj(name);
        return c;
    }
    // One whole contact of the runner with an obstacle.
    void Contact(const char* name) {
        // The exit matters as much as the enter: until the runner leaves, further enters on the
        // same obstacle cost nothing. The two frames add 0.125 s of game time to each contact.
        obstacle(name).OnCollisionEnter(With("Runner"));
        Frame(kFrame);
        obstacle(name).OnCollisionExit(With("Runner"));
        Frame(kFrame);
    }
    // The fallback of -1 tells a value that was never written from a real balance of zero.
    int Cash() { return store().GetInt("UserCash", -1); }
    std::string Label() { return Comp<rt::Text>("Cash")->text; }
};

TEST_F(PenaltyTest, SceneStartHidesThePopUpAndShowsTheCash) {
    StartLevel(250);
    EXPECT_FALSE(Obj("CashPopUp")->activeSelf());
    EXPECT_EQ(Label(), "250");
    EXPECT_EQ(obstacle("A").newCash, 250);
}

TEST_F(PenaltyTest, EachContactTakes100AndCashNeverGoesBelowZero) {
    StartLevel(250);
    // The third hit finds only 50 left and stops at 0 instead of -50; the fourth starts from 0 and
    // stays there.
    for (int expected : {150, 50, 0, 0}) {
        Contact("A");
        EXPECT_EQ(Cash(), expected);
        EXPECT_EQ(Label(), std::to_string(expected));
        EXPECT_TRUE(log().Contains(std::to_string(expected)));
    }
    // The two hits that end at zero log the deduction like the others.
    EXPECT_EQ(log().Count("cash deducted"), 4u);
}

TEST_F(PenaltyTest, AtZeroCashAHitStillShowsThePopUpFor1Point5Seconds) {
    StartLevel(0);
    obstacle("A").OnCollisionEnter(With("Runner"));
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(Obj("CashPopUp")->activeSelf());
    // 23 frames are 1.4375 s, just short of the limit; the next one reaches exactly 1.5 s.
    Frames(23, kFrame);
    EXPECT_TRUE(Obj("CashPopUp")->activeSelf());
    Frame(kFrame);
    EXPECT_FALSE(Obj("CashPopUp")->activeSelf());
}

TEST_F(PenaltyTest, OneContactCostsOnceAndOnlyThePlayerEndsIt) {
    StartLevel(500);
    obstacle("A").OnCollisionEnter(With("Runner"));
    obstacle("A").OnCollisionEnter(With("Runner"));
    // The rock leaving must not end the runner's contact, so the enter after it is still part of
    // the first hit and the cash stays at 400.
    obstacle("A").OnCollisionExit(With("Rock"));
    obstacle("A").OnCollisionEnter(With("Runner"));
    EXPECT_EQ(Cash(), 400);
    obstacle("A").OnCollisionEnter(With("Rock"));
    EXPECT_EQ(Cash(), 400);
    obstacle("A").OnCollisionExit(With("Runner"));
    obstacle("A").OnCollisionEnter(With("Runner"));
    EXPECT_EQ(Cash(), 300);
}

TEST_F(PenaltyTest, EveryHitWorksFromTheStoredCash) {
    StartLevel(500);
    Contact("A");
    // B also started with 500. Working from its own start value it would write 400; reading the
    // store, it takes 100 from the 400 that A left and writes 300.
    Contact("B");
    EXPECT_EQ(Cash(), 300);
    store().SetInt("UserCash", 1000);  // earned since, by a find
    Contact("A");
    EXPECT_EQ(Cash(), 900);
}

TEST_F(PenaltyTest, TwoHitsOneSecondApartShareThePopUp) {
    StartLevel(500);
    obstacle("A").OnCollisionEnter(With("Runner"));
    // One second passes before the second hit, so the hide at 1.5 s comes when that hit is only
    // half a second old. The second hit does not extend the showing.
    Frames(16, kFrame);
    obstacle("B").OnCollisionEnter(With("Runner"));
    Frames(8, kFrame);  // 1.5 s after the first hit its hide takes the shared pop-up down
    EXPECT_FALSE(Obj("CashPopUp")->activeSelf());
}

TEST_F(PenaltyTest, CountsTheTriggerVolumesItEnters) {
    StartLevel(0);
    // The volume sits on the rock, which lacks the player tag, and the same volume entered twice
    // counts twice.
    auto* zone = Obj("Rock")->AddComponent<rt::BoxCollider>();
    zone->isTrigger = true;
    obstacle("A").OnTriggerEnter(*zone);
    obstacle("A").OnTriggerEnter(*zone);
    EXPECT_EQ(obstacle("A").counter, 2);
    EXPECT_TRUE(log().Contains("1"));
    EXPECT_TRUE(log().Contains("2"));
    EXPECT_EQ(Cash(), 0);
}

// The game's own pop-up as drawn: its white caption ends before its gold amount begins, however
// wide the amount.
TEST_F(PenaltyTest, ThePopUpsCaptionAndAmountDoNotOverlap) {
    LoadScene("Level3");
    Frame(kFrame);
    Obj("CashPopUp")->SetActive(true);
    Comp<rt::Text>("CashPopUp/Box/Cash")->text = "-12345";
    auto* renderer = engine().Get<rt::Renderer>();
    renderer->DrawFrame(1);
    const rt::Framebuffer& frame = renderer->frame();
    ASSERT_GT(frame.Width(), 0);
    const rt::Rect caption = Comp<rt::UiRect>("CashPopUp/Box/CashCaption")->ScreenRect();
    const rt::Rect amount = Comp<rt::UiRect>("CashPopUp/Box/Cash")->ScreenRect();
    // Both start values are impossible results, so the asserts after the scan can tell that a
    // colour was never found.
    int lastWhite = -1, firstGold = frame.Width();
    for (int y = int(amount.y); y < int(amount.y + amount.height); ++y)
        for (int x = int(caption.x); x < int(amount.x + amount.width); ++x) {
            // The rectangles and the pixel rows count y in opposite directions, so y = 0 reads row
            // Height() - 1.
            rt::Rgba8 p = frame.Pixel(x, frame.Height() - 1 - y);
            if (p.r > 200 && p.g > 200 && p.b > 200) lastWhite = std::max(lastWhite, x);
            // The blue limits keep the two colours apart: white needs more than 200, gold less
            // than 120, so no pixel counts as both.
            if (p.r > 200 && p.g > 150 && p.b < 120) firstGold = std::min(firstGold, x);
        }
    ASSERT_GE(lastWhite, 0) << "no caption drawn";
    ASSERT_LT(firstGold, frame.Width()) << "no amount drawn";
    // Requires a small gap as well as no overlap: if the last white column is 100, gold may begin
    // at 105 at the earliest.
    EXPECT_LT(lastWhite + 4, firstGold) << "the caption ends at " << lastWhite << ", the amount begins at "
                                        << firstGold;
}

TEST_F(PenaltyTest, AHitBuzzesThePhoneUnlessVibrationIsOff) {
    std::vector<float> buzzes;
    engine().SetVibrationHandler([&](float seconds) { buzzes.push_back(seconds); });
    StartLevel(500);
    struct Case {
        int stored;  // -1: never written
        size_t buzzes;
    };
    size_t total = 0;
    // The unwritten case has to come first, since a stored setting stays for the cases after it.
    // The running total goes 1, 1, 2: a missing setting buzzes, 2 is silent, 1 buzzes again.
    for (Case c : {Case{-1, 1}, Case{2, 0}, Case{1, 1}}) {
        if (c.stored >= 0) store().SetInt("Vibration", c.stored);
        Contact("A");
        total += c.buzzes;
        EXPECT_EQ(buzzes.size(), total) << "stored " << c.stored;
    }
    EXPECT_EQ(buzzes.front(), 0.08f);
    // The rock is no obstacle of the runner's: no hit, no buzz.
    obstacle("A").OnCollisionEnter(With("Rock"));
    EXPECT_EQ(buzzes.size(), total);
}

}  // namespace
