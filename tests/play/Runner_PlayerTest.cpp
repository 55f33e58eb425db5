/*
 * Steps a runner through single frames and checks how requests turn into lane changes, jumps and
 * forward motion. Requests come in three ways: flags set straight in the control record, calls on
 * the controls object, and queued keys. Runner_Player takes them in the next frame, unless a jump
 * is under way and SwipeControl is false. A frame lasts 1/16 s, so positions and the 1 s jump can
 * be worked out by counting frames. The level flag isGameStarted decides only whether the runner
 * moves forward; lane changes and jumps work without it.
 */
#include "play/Runner_Player.h"

#include "PlayFixture.h"
#include "engine/anim/Animation.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float kLeft = Runner_Player::kLeftLaneX;
constexpr float kCentre = Runner_Player::kCentreLaneX;
constexpr float kRight = Runner_Player::kRightLaneX;

class RunnerTest : public play_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        LoadRunner();
    }
    // Builds the scene and runs one frame, so the tests begin with a runner that has already
    // started up. Calling it again in the same engine stands for entering a new level, which the
    // test for leftover requests relies on.
    void LoadRunner() {
        LoadJson(R"({"version": 1, "objects": [{"name": "Runner", "tag": "Player", "position": [-37.167, 0, 5],
            "components": [{"type": "Runner_Player"}, {"type": "Rigidbody"}, {"type": "Animator"}]}, )" +
                 std::string(kPlayerControls) + "]}");
        Frame(kFrame);
    }
    Runner_Player& runner() { return *Comp<Runner_Player>("Runner"); }
    rt::Rigidbody& body() { return *Comp<rt::Rigidbody>("Runner"); }
    bool Param(const char* name) { return Comp<rt::Animator>("Runner")->GetBool(name); }
    float X() { return Obj("Runner")->position().x; }
    // One request through the control record, handled in the next frame.
    void Request(bool ControlRecord::*flag) {
        // The flag is a pointer to member, so one helper can raise whichever bool field of the
        // record a case names.
        record().*flag = true;
        Frame(kFrame);
    }
};

// The runner stands in the centre lane although side reads Left, so side must not be taken for the
// lane the runner is in.
TEST_F(RunnerTest, SceneStartSetsTheGravityAndStandsInTheCentreLane) {
    EXPECT_EQ(engine().Get<rt::Physics>()->gravity(), (rt::Vec3{0, -20, 0}));
    EXPECT_EQ(runner().side, Runner_Player::SIDE::Left);
    EXPECT_EQ(runner().rightval, 0.0f);
    EXPECT_FALSE(runner().isjump);
    Frames(8, kFrame);  // the level has not started: the runner stands still
    EXPECT_EQ(Obj("Runner")->position(), (rt::Vec3{-37.167f, 0, 5}));
}

// A request past an outer lane is refused but still consumed. From the left lane, three right
// requests give centre, right, right: the third neither moves the runner nor stays in the record
// for later.
TEST_F(RunnerTest, TheLaneRuleKeepsTheRunnerOnTheThreeLanes) {
    struct Case {
        const char* what;
        std::vector<bool ControlRecord::*> requests;
        std::vector<float> xs;  // after each request
    };
    auto L = &ControlRecord::SwipeLeft;
    auto R = &ControlRecord::SwipeRight;
    const Case cases[] = {
        {"centre, left three times", {L, L, L}, {kLeft, kLeft, kLeft}},
        {"centre, right twice", {R, R}, {kRight, kRight}},
        {"from the left lane, right three times", {L, R, R, R}, {kLeft, kCentre, kRight, kRight}},
        {"from the right lane, left three times", {R, L, L, L}, {kRight, kCentre, kLeft, kLeft}},
        {"back and forth", {L, R, L, R, R}, {kLeft, kCentre, kLeft, kCentre, kRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each row puts the runner back in the centre lane; otherwise a row would
        // start in the lane where the one before it ended.
        MakeEngine();
        LoadRunner();
        for (size_t i = 0; i < c.requests.size(); ++i) {
            Request(c.requests[i]);
            // A lane change is finished within the frame that handles it, so x can be compared
            // after a single frame.
            EXPECT_NEAR(X(), c.xs[i], 1e-4f) << "request " << i;
            EXPECT_EQ(record(), ControlRecord{});  // consumed, refused or not
        }
    }
}

TEST_F(RunnerTest, KeysAndLaneButtonsUseTheLaneRule) {
    input().QueueKeyDown(rt::Key::A);
    Frame(kFrame);
    EXPECT_NEAR(X(), kLeft, 1e-4f);
    controls().Right();
    Frame(kFrame);
    EXPECT_NEAR(X(), kCentre, 1e-4f);
    EXPECT_FALSE(record().SwipeRight);
    input().QueueKeyDown(rt::Key::Right);
    Frame(kFrame);
    EXPECT_NEAR(X(), kRight, 1e-4f);
    controls().Right();  // refused in the far lane, and consumed
    Frame(kFrame);
    EXPECT_NEAR(X(), kRight, 1e-4f);
    EXPECT_FALSE(record().SwipeRight);
    controls().Left();
    Frame(kFrame);
    EXPECT_NEAR(X(), kCentre, 1e-4f);
}

// The two requests do not cancel out: from the centre lane the runner ends in the right lane, not
// back in the centre.
TEST_F(RunnerTest, LeftAndRightInOneFrameEndOneLaneRightOfTheStart) {
    record().SwipeLeft = true;
    record().SwipeRight = true;
    Frame(kFrame);
    EXPECT_NEAR(X(), kRight, 1e-4f);
}

TEST_F(RunnerTest, DownRequestsChangeNothing) {
    record().SwipeDown = true;
    input().QueueKeyDown(rt::Key::S);
    input().QueueKeyDown(rt::Key::Down);
    Frame(kFrame);
    EXPECT_EQ(Obj("Runner")->position(), (rt::Vec3{-37.167f, 0, 5}));
    EXPECT_FALSE(runner().isjump);
}

// The lane change is dropped, not postponed: the record is empty after the frame while x is still
// that of the centre lane.
TEST_F(RunnerTest, AJumpWinsOverALaneChangeInTheSameFrame) {
    record().SwipeLeft = true;
    record().SwipeUp = true;
    Frame(kFrame);
    EXPECT_NEAR(X(), kCentre, 1e-4f);
    EXPECT_TRUE(runner().isjump);
    EXPECT_TRUE(Param("Jump"));
    EXPECT_EQ(record(), ControlRecord{});
    EXPECT_FALSE(runner().SwipeControl);
    EXPECT_TRUE(body().useGravity);
    const rt::RigidbodyConstraints& c = body().constraints;
    EXPECT_TRUE(c.freezeRotationX && c.freezeRotationY && c.freezeRotationZ);
    // Position has to stay free on all axes, or gravity could not bring the runner down again;
    // only the rotation is held.
    EXPECT_FALSE(c.freezePositionX || c.freezePositionY || c.freezePositionZ);
}

TEST_F(RunnerTest, RequestsRaisedDuringTheJumpAreHandledAfterJumpEnd) {
    input().QueueKeyDown(rt::Key::W);
    Frame(kFrame);  // the jump starts at this frame's time
    Frames(7, kFrame);
    controls().Left();
    input().QueueKeyDown(rt::Key::Up);  // a key during the jump is lost
    // Fifteen frames after take-off make 15/16 s, one frame short of the 1 s jump, so the button
    // request must still be waiting in the record.
    Frames(8, kFrame);
    EXPECT_EQ(record(), (ControlRecord{.isleftBtn = true}));
    EXPECT_FALSE(log().Contains("jumping false"));
    Frame(kFrame);  // 1 s after the jump: its Update still waits, then JumpEnd runs
    EXPECT_TRUE(log().Contains("jumping false"));
    EXPECT_FALSE(runner().isjump);
    EXPECT_FALSE(Param("Jump"));
    EXPECT_FALSE(Param("isSlide"));
    EXPECT_TRUE(runner().SwipeControl);
    EXPECT_TRUE(record().isleftBtn);
    EXPECT_NEAR(X(), kCentre, 1e-4f);
    Frame(kFrame);
    EXPECT_EQ(record(), ControlRecord{});
    EXPECT_NEAR(X(), kLeft, 1e-4f);
    // The Up key pressed in the air starts no second jump, unlike the button request, which
    // outlives the jump and moves the runner here.
    EXPECT_FALSE(runner().isjump);
    EXPECT_EQ(log().Count("jumping false"), 1u);
}

// Sixteen frames make 1 s, so z goes from 5 to 15. The lane change costs no forward motion: its
// frame adds another 10/16 = 0.625.
TEST_F(RunnerTest, RunsForwardAtTenUnitsASecondOnceTheLevelRuns) {
    GameplayScript::isGameStarted = true;
    Frames(16, kFrame);
    EXPECT_NEAR(Obj("Runner")->position().z, 15.0f, 1e-4f);
    Request(&ControlRecord::SwipeRight);
    EXPECT_NEAR(X(), kRight, 1e-4f);
    EXPECT_NEAR(Obj("Runner")->position().z, 15.625f, 1e-4f);
}

// The level is left in the worst state: a request is pending and SwipeControl is false. If either
// survived the load, the new runner would change lane at once or ignore its input.
TEST_F(RunnerTest, ANewLevelStartsWithNoRequestsAndTakingThem) {
    controls().Left();
    input().QueueKeyDown(rt::Key::W);
    Frame(kFrame);  // a jump under way when the level is left
    controls().Left();
    ASSERT_FALSE(runner().SwipeControl);
    LoadRunner();
    EXPECT_TRUE(runner().SwipeControl);
    EXPECT_EQ(record(), ControlRecord{});
    EXPECT_NEAR(X(), kCentre, 1e-4f);
}

// The frozen frame empties the record without acting on it, so neither the button nor the key
// moves the runner once time goes on.
TEST_F(RunnerTest, AFrozenGameDropsTheRequestsMadeMeanwhile) {
    engine().SetTimeScale(0);
    controls().Left();
    input().QueueKeyDown(rt::Key::D);
    Frame(kFrame);
    EXPECT_EQ(record(), ControlRecord{});
    engine().SetTimeScale(1);
    Frame(kFrame);
    EXPECT_NEAR(X(), kCentre, 1e-4f);
}

// The scene is loaded directly, without LoadRunner's extra frame, so the log is cleared before the
// runner's first frame and the warning must come from that frame. The runner still covers 10/16 of
// a unit, from 5 to 5.625.
TEST_F(RunnerTest, ASceneWithoutControlsWarnsAndTheRunnerStillRuns) {
    LoadJson(R"({"version": 1, "objects": [{"name": "Runner", "position": [-37.167, 0, 5],
        "components": [{"type": "Runner_Player"}, {"type": "Rigidbody"}]}]})");
    log().Clear();
    GameplayScript::isGameStarted = true;
    Frame(kFrame);
    EXPECT_TRUE(log().Contains("Runner_Player: the scene has no RunnerControls; no input reaches the runner"));
    EXPECT_NEAR(Obj("Runner")->position().z, 5.625f, 1e-4f);
}

}  // namespace
