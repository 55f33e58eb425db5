// The one control record: a swipe, a key and an on-screen button asking for the same move raise
// the same request (the lane buttons their own, taken by the same lane rule), and the runner that takes it moves exactly alike whichever raised it.
#include "play/RunnerControls.h"

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "engine/ui/Ui.h"
#include "play/SwipePlayerScript.h"

// For the failure messages.
std::ostream& operator<<(std::ostream& os, const ControlRecord& r) {
    return os << "{up " << r.SwipeUp << ", down " << r.SwipeDown << ", left " << r.SwipeLeft << ", right "
              << r.SwipeRight << ", left button " << r.isleftBtn << ", right button " << r.isRightBtn << "}";
}

namespace {

enum class Move { Left, Right, Up, Down };
enum class Source { Swipe, Key, OtherKey, Button };
const Move kMoves[] = {Move::Left, Move::Right, Move::Up, Move::Down};
const Source kSources[] = {Source::Swipe, Source::Key, Source::OtherKey, Source::Button};

const char* Name(Move m) {
    switch (m) {
        case Move::Left: return "Left";
        case Move::Right: return "Right";
        case Move::Up: return "Up";
        case Move::Down: return "Down";
    }
    return "";
}

const char* Name(Source s) {
    switch (s) {
        case Source::Swipe: return "swipe";
        case Source::Key: return "arrow key";
        case Source::OtherKey: return "letter key";
        case Source::Button: return "button";
    }
    return "";
}

ControlRecord Expected(Move m, Source s) {
    const bool button = s == Source::Button;
    switch (m) {
        case Move::Left: return button ? ControlRecord{.isleftBtn = true} : ControlRecord{.SwipeLeft = true};
        case Move::Right: return button ? ControlRecord{.isRightBtn = true} : ControlRecord{.SwipeRight = true};
        case Move::Up: return {.SwipeUp = true};
        case Move::Down: return {.SwipeDown = true};
    }
    return {};
}

// One button per move, bound to the record as the levels bind theirs.
std::string Buttons() {
    std::string out;
    for (Move m : kMoves)
        out += std::string(R"({"name": "Button)") + Name(m) + R"(", "components": [{"type": "Button", "onClick": [
            {"target": "PlayerControls", "op": ")" +
               Name(m) + R"("}]}]},)";
    return out;
}

// The lane runner of most levels, and the gliding runner of the slide level.
constexpr const char* kLaneRunner = R"({"name": "Runner", "position": [-37.167, 0, 5], "components": [
    {"type": "Runner_Player"}, {"type": "Rigidbody", "freezeRotation": [true, true, true]},
    {"type": "Animator"}]},)";
constexpr const char* kGlidingRunner = R"({"name": "Runner", "position": [-37.167, 0, 5], "components": [
    {"type": "SwipePlayerScript", "ExtremLeftPos": -40.167, "ExtremeRightPos": -34.167},
    {"type": "Runner_Player"},
    {"type": "Rigidbody", "mass": 40, "drag": 4, "freezeRotation": [true, true, true]},
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.32, "height": 1.8},
    {"type": "Animator", "links": [{"parameter": "LeftTurn", "clip": "left"}, {"parameter": "RightTurn", "clip": "right"},
        {"parameter": "Jump", "clip": "jump"}, {"parameter": "Slide", "clip": "slide"}]},
    {"type": "Animation", "clips": [
        {"name": "left", "length": 0.43, "endEvent": "ChangeLeftAnimToRun"},
        {"name": "right", "length": 0.43, "endEvent": "ChangeRightAnimToRun"},
        {"name": "jump", "length": 0.9, "endEvent": "ChangeJumpAnimToRun"},
        {"name": "slide", "length": 1.0, "endEvent": "ChangeSlideAnimToRun"}]}]},)";

class RunnerControlsTest : public play_test::PlayFixture {
protected:
    // The swipe detector sits first, so that a swipe reaches the runner in the frame it is
    // made, as a key does.
    static std::string Scene(const std::string& runner = "") {
        return R"({"version": 1, "objects": [{"name": "Swipes", "components": [{"type": "SwipeDetector",
            "SWIPE_THRESHOLD": 100}]}, )" +
               Buttons() + runner + kPlayerControls + "]}";
    }

    // Two frames of the source's lead-in (a stroke's start and move; idle frames for the
    // others), then the frame it acts in.
    void Raise(Source s, Move m) {
        const rt::Vec2 from{500, 300};
        const rt::Vec2 to = m == Move::Left    ? rt::Vec2{380, 300}
                            : m == Move::Right ? rt::Vec2{620, 300}
                            : m == Move::Up    ? rt::Vec2{500, 420}
                                               : rt::Vec2{500, 180};
        const rt::Key arrows[] = {rt::Key::Left, rt::Key::Right, rt::Key::Up, rt::Key::Down};
        const rt::Key letters[] = {rt::Key::A, rt::Key::D, rt::Key::W, rt::Key::S};
        if (s == Source::Swipe) {
            input().QueueTouch(0, rt::TouchPhase::Began, from);
            Frame(kFrame);
            input().QueueTouch(0, rt::TouchPhase::Moved, (from + to) * 0.5f);
            Frame(kFrame);
            input().QueueTouch(0, rt::TouchPhase::Ended, to);
        } else {
            Frames(2, kFrame);
            if (s == Source::Key) input().QueueKeyDown(arrows[int(m)]);
            if (s == Source::OtherKey) input().QueueKeyDown(letters[int(m)]);
            if (s == Source::Button) Comp<rt::Button>(std::string("Button") + Name(m))->Click();
        }
        Frame(kFrame);
    }

    struct Step {
        rt::Vec3 position;
        bool jumping, sliding, gliding;
        bool operator==(const Step&) const = default;
    };
    Step Now() {
        auto* glider = Comp<SwipePlayerScript>("Runner");
        return {Obj("Runner")->position(), Comp<Runner_Player>("Runner")->isjump || (glider && glider->isjump),
                glider && glider->isslide, glider && glider->gliding()};
    }
    // Where the runner stood, then where it is frame by frame over the second after the
    // source acts.
    std::vector<Step> Motion(const char* runner, Source s, Move m) {
        MakeEngine();
        LoadJson(Scene(runner));
        Frame(kFrame);
        std::vector<Step> out{Now()};
        Raise(s, m);
        for (int i = 0; i < 16; ++i) {
            out.push_back(Now());
            Frame(kFrame);
        }
        return out;
    }
};

TEST_F(RunnerControlsTest, EverySourceRaisesTheSameRequest) {
    LoadJson(Scene());
    Frame(kFrame);
    for (Move m : kMoves)
        for (Source s : kSources) {
            SCOPED_TRACE(std::string(Name(s)) + " " + Name(m));
            controls().Clear();
            Raise(s, m);
            controls().ReadKeys();  // no runner here to take the record, and with it the keys
            EXPECT_EQ(record(), Expected(m, s));
        }
}

TEST_F(RunnerControlsTest, TakingHandsTheRecordOverOnceAndClearsIt) {
    LoadJson(Scene());
    Frame(kFrame);
    controls().Left();
    controls().Up();
    input().QueueKeyDown(rt::Key::D);
    Frame(kFrame);
    EXPECT_EQ(controls().Take(), (ControlRecord{.SwipeUp = true, .SwipeRight = true, .isleftBtn = true}));
    EXPECT_EQ(record(), ControlRecord{});
    Frame(kFrame);  // the key is no longer down
    EXPECT_EQ(controls().Take(), ControlRecord{});
}

TEST_F(RunnerControlsTest, EverySourceMovesTheRunnerAlike) {
    for (const char* runner : {kLaneRunner, kGlidingRunner})
        for (Move m : kMoves) {
            SCOPED_TRACE(std::string(runner == kLaneRunner ? "lane runner " : "gliding runner ") + Name(m));
            const std::vector<Step> byKey = Motion(runner, Source::Key, m);
            // The move happened (a lane runner has no slide).
            const bool still = m == Move::Down && runner == kLaneRunner;
            EXPECT_EQ(byKey[1] == byKey[0], still);
            for (Source s : {Source::Swipe, Source::OtherKey, Source::Button}) {
                SCOPED_TRACE(Name(s));
                EXPECT_EQ(Motion(runner, s, m), byKey);
            }
        }
}

TEST_F(RunnerControlsTest, TheLevelsButtonsWriteTheRecord) {
    struct Case {
        const char* scene;
        const char* button;
        Move move;
    };
    const Case cases[] = {
        {"Level5", "Canvas/Controls/OnScreen/Left", Move::Left},
        {"Level5", "Canvas/Controls/OnScreen/Right", Move::Right},
        {"Level5", "Canvas/Controls/OnScreen/Jump", Move::Up},
        {"Level5", "Canvas/Controls/OnScreen/Slide", Move::Down},
        {"Level8", "Canvas/Controls/LaneLeft", Move::Left},
        {"Level8", "Canvas/Controls/LaneRight", Move::Right},
        {"Level9", "Canvas/Controls/LaneLeft", Move::Left},
        {"Level9", "Canvas/Controls/LaneRight", Move::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        LoadScene(c.scene);
        auto* button = Comp<rt::Button>(c.button);
        ASSERT_NE(button, nullptr);
        for (const rt::UiBinding& b : button->onClick) rt::CallBinding(b);  // shown or not
        EXPECT_EQ(record(), Expected(c.move, Source::Button));
    }
}

}  // namespace
