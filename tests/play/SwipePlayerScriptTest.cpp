/*
 * Checks a runner whose moves are flags paired with animation clips. GlideTo, Slide and Jump start
 * a move, the frames carry it out, and the clip's end event calls a Change...AnimToRun method that
 * clears the flag and puts capsule, height or lane back. Some tests set the flags by hand to look
 * at the movement rules alone; others let the clips play, counting frames of 1/16 s up to their
 * end. The last test covers a separate walker, whose poses are switched by messages.
 */
#include "play/SwipePlayerScript.h"

#include "PlayFixture.h"
#include "play/changeAnimationOFCharacter.h"

namespace {

// The parts refer to each other by name: an Animator link ties a parameter to a clip, the clip's
// endEvent names the method to call on the runner, and the three sound fields name objects that
// hold an AudioSource. Renaming one side alone breaks the chain. The hurdle stands at z 500, out
// of reach, because its trigger is called by hand.
constexpr const char* kRunnerScene = R"({"version": 1, "objects": [
  {"name": "Runner", "tag": "Player", "position": [0, 1, 0], "components": [
      {"type": "SwipePlayerScript", "ExtremLeftPos": -2, "ExtremeRightPos": 2.5,
       "Turnsound": "Turn", "Jumpsound": "JumpSound", "SwipeSound": "SlideSound"},
      {"type": "CapsuleCollider", "height": 2, "center": [0, 1, 0]},
      {"type": "Rigidbody", "useGravity": false},
      {"type": "Animator", "links": [{"parameter": "LeftTurn", "clip": "left"},
          {"parameter": "RightTurn", "clip": "right"}, {"parameter": "Jump", "clip": "jump"},
          {"parameter": "Slide", "clip": "slide"}]},
      {"type": "Animation", "clips": [
          {"name": "left", "length": 0.5, "endEvent": "ChangeLeftAnimToRun"},
          {"name": "right", "length": 0.5, "endEvent": "ChangeRightAnimToRun"},
          {"name": "jump", "length": 0.75, "endEvent": "ChangeJumpAnimToRun"},
          {"name": "slide", "length": 0.75, "endEvent": "ChangeSlideAnimToRun"}]}]},
  {"name": "Turn", "components": [{"type": "AudioSource"}]},
  {"name": "JumpSound", "components": [{"type": "AudioSource"}]},
  {"name": "SlideSound", "components": [{"type": "AudioSource"}]},
  {"name": "Hurdle", "tag": "LongHurdle", "position": [0, 0, 500],
   "components": [{"type": "BoxCollider", "isTrigger": true}]},
  {"name": "Walker", "components": [{"type": "Animator"}, {"type": "changeAnimationOFCharacter"}]}
]})";

class SwipePlayerTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadJson(kRunnerScene);
        Frame(kFrame);
    }
    SwipePlayerScript& player() { return *Comp<SwipePlayerScript>("Runner"); }
    rt::SceneObject& runner() { return *Obj("Runner"); }
    bool Param(const char* name) { return Comp<rt::Animator>("Runner")->GetBool(name); }
    rt::CapsuleCollider& capsule() { return *Comp<rt::CapsuleCollider>("Runner"); }
    int Plays(const char* sound) { return Comp<rt::AudioSource>(sound)->playCount; }
    // Puts the runner back at height 1 and z 0 as well, so forward steps of earlier cases do not
    // add up.
    void PlaceAtX(float x) { runner().SetPosition({x, 1, 0}); }
};

// These captured values are what the ends of slide and jump restore, so they must be taken before
// a move changes the capsule or the height.
TEST_F(SwipePlayerTest, SceneStartCapturesTheCapsuleAndHeightAndLogsThem) {
    EXPECT_EQ(player().m_CapsuleHeight, 2.0f);
    EXPECT_EQ(player().m_CapsuleCenter, (rt::Vec3{0, 1, 0}));
    EXPECT_EQ(player().m_YPos, 1.0f);
    EXPECT_EQ(log().Texts(), (std::vector<std::string>{"1", "-22.5"}));
}

// A frame carries out one kind of move: left if there is room, else right if there is room, else
// the jump. At x = -2 left has no room, so a right request raised with it moves the runner to -2 +
// 0.4375 = -1.5625.
TEST_F(SwipePlayerTest, SidewaysMovesComeFirstAndStopAtTheExtremes) {
    struct Case {
        const char* what;
        float x;
        bool left, right, jump;
        float xAfter;
        bool forward;  // the jump acted: one 3 units/s step forward
    };
    // One frame's sideways travel is 7/16 = 0.4375. With the flags set by hand there is no target
    // lane to stop at, so a left move from -1.9 passes the extreme and ends at -2.3375.
    const float step = 7.0f * kFrame;
    const Case cases[] = {
        {"left", 0, true, false, false, -step, false},
        {"left from exactly the extreme falls through to right", -2, true, true, false, -2 + step, false},
        {"left from the extreme with nothing else", -2, true, false, false, -2, false},
        {"left overshoots by at most one step", -1.9f, true, false, false, -1.9f - step, false},
        {"right", 0, false, true, false, step, false},
        {"right at the extreme", 2.5f, false, true, false, 2.5f, false},
        {"a sideways move holds the jump back", 0, true, false, true, -step, false},
        {"the jump acts at the extreme", -2, true, false, true, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log().Clear();
        PlaceAtX(c.x);
        // All three flags are written in every row, since a flag left raised by one row would act
        // in the next.
        player().isleft = c.left;
        player().isright = c.right;
        player().isjump = c.jump;
        float z = runner().position().z;
        Frame(kFrame);
        EXPECT_NEAR(runner().position().x, c.xAfter, 1e-5f);
        EXPECT_NEAR(runner().position().z, z + (c.forward ? 3.0f * kFrame : 0.0f), 1e-5f);
        EXPECT_EQ(log().Contains("adforce"), c.forward);
    }
}

// The trigger only raises islongjump, and the line is then logged once a frame. A raised isslide
// keeps that branch from running, so the count stays at 3.
TEST_F(SwipePlayerTest, ALongHurdleLogsEveryFrameWhileNothingElseMoves) {
    player().OnTriggerEnter(*Comp<rt::BoxCollider>("Hurdle"));
    EXPECT_TRUE(player().islongjump);
    EXPECT_TRUE(log().Contains("in Trigger"));
    Frames(3, kFrame);
    EXPECT_EQ(log().Count("here i am in longJump"), 3u);
    player().isslide = true;
    Frame(kFrame);
    EXPECT_EQ(log().Count("here i am in longJump"), 3u);
}

TEST_F(SwipePlayerTest, AGlideStartsATurnStopsOnItsLaneAndTheClipsEndResetsIt) {
    player().GlideTo(-2);
    Frame(kFrame);
    EXPECT_TRUE(player().isleft);
    EXPECT_TRUE(Param("LeftTurn"));
    EXPECT_EQ(Plays("Turn"), 1);
    // A second sideways move while gliding is ignored.
    player().GlideTo(2.5f);
    EXPECT_FALSE(player().isright);
    // Four frames cover 1.75 units, and a full fifth step would end at -2.1875; the glide cuts
    // that step short at exactly -2.
    Frames(4, kFrame);  // 2 units at 7 units/s: on the lane in the fifth frame, not past it
    EXPECT_FALSE(player().isleft);
    EXPECT_EQ(runner().position().x, -2.0f);
    EXPECT_TRUE(Param("LeftTurn"));  // the clip plays on
    Frames(3, kFrame);               // the 0.5 s clip ends
    EXPECT_FALSE(Param("LeftTurn"));
    // One more frame after the reset shows that the runner rests on the lane and that no leftover
    // move pushes it on.
    Frame(kFrame);
    EXPECT_EQ(runner().position().x, -2.0f);
}

// From -1.9 to 2.5 is 4.4 units, but the 0.5 s clip leaves time for only 3.5. The clip's end
// therefore has to set the runner on the target lane, or it would stop between lanes. Here the end
// is called by hand after two frames.
TEST_F(SwipePlayerTest, ATurnClipEndingBeforeItsGlideLandsPutsTheRunnerOnTheLane) {
    PlaceAtX(-1.9f);
    player().GlideTo(2.5f);
    Frames(2, kFrame);
    player().ChangeRightAnimToRun();
    EXPECT_FALSE(player().isright);
    EXPECT_EQ(runner().position().x, 2.5f);
}

TEST_F(SwipePlayerTest, TheSlideShrinksTheCapsuleAndItsEndRestoresCapsuleAndHeight) {
    player().Slide();
    Frame(kFrame);
    EXPECT_TRUE(player().isslide);
    EXPECT_TRUE(Param("Slide"));
    EXPECT_EQ(capsule().height, 1.0f);
    // Height and centre shrink together: the capsule spans 0 to 2 before and 0 to 1 now, so its
    // bottom stays at the runner's feet.
    EXPECT_EQ(capsule().center, (rt::Vec3{0, 0.5f, 0}));
    EXPECT_EQ(Plays("SlideSound"), 1);
    // The height is moved away from 1 on purpose, so that the check at the end proves it was
    // restored and not merely left alone.
    runner().SetPosition({0.5f, 0.25f, runner().position().z});  // whatever the slide did
    Frames(12, kFrame);
    EXPECT_FALSE(player().isslide);
    EXPECT_FALSE(Param("Slide"));
    EXPECT_EQ(capsule().height, 2.0f);
    EXPECT_EQ(capsule().center, (rt::Vec3{0, 1, 0}));
    EXPECT_EQ(runner().position().y, 1.0f);
}

// During the jump the body's y must be free to move. The end freezes y again and sets the height
// to the captured 1, so the runner cannot stay frozen in mid-air.
TEST_F(SwipePlayerTest, TheJumpFreesTheHeightAndItsEndFreezesItAgainAtTheRunningHeight) {
    player().Jump();
    Frame(kFrame);
    EXPECT_TRUE(player().isjump);
    EXPECT_TRUE(Param("Jump"));
    EXPECT_FALSE(Comp<rt::Rigidbody>("Runner")->constraints.freezePositionY);
    EXPECT_EQ(Plays("JumpSound"), 1);
    player().Slide();  // no slide during a jump
    Frame(kFrame);
    EXPECT_FALSE(player().isslide);
    // Eleven frames since the jump began make 0.6875 s, just short of the 0.75 s clip; the twelfth
    // ends it.
    Frames(9, kFrame);
    EXPECT_TRUE(player().isjump);
    Frame(kFrame);  // the 0.75 s clip ends
    EXPECT_FALSE(player().isjump);
    EXPECT_FALSE(Param("Jump"));
    const rt::RigidbodyConstraints& c = Comp<rt::Rigidbody>("Runner")->constraints;
    EXPECT_TRUE(c.freezePositionY);
    EXPECT_FALSE(c.freezePositionX || c.freezePositionZ || c.freezeRotationX || c.freezeRotationY || c.freezeRotationZ);
    EXPECT_EQ(runner().position().y, 1.0f);
    EXPECT_EQ(capsule().center, (rt::Vec3{0, 1, 0}));
}

// A path event does not clear the pose set before it: crouch is still true after the second and
// third events, so the parameters pile up.
TEST_F(SwipePlayerTest, ThePathEventsSwitchTheWalkersPosesOnOnly) {
    rt::SceneObject& walker = *Obj("Walker");
    auto* animator = Comp<rt::Animator>("Walker");
    walker.SendMessage("changeAnimationOnPath1");
    EXPECT_TRUE(animator->GetBool("crouch"));
    walker.SendMessage("changeAnimationOnPath2");
    walker.SendMessage("changeAnimationOnPath3");
    EXPECT_TRUE(animator->GetBool("crouch"));
    EXPECT_TRUE(animator->GetBool("jump"));
    EXPECT_TRUE(animator->GetBool("run"));
}

}  // namespace
