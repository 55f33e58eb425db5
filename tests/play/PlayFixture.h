#pragma once
// The engine fixture for the level mechanics: the process-wide flags back at their level-start
// values, adverts that load and finish at once, and input helpers.
#include <string>

#include "Fixture.h"
#include "level/GameplayScript.h"
#include "engine/services/Adverts.h"
#include "engine/input/Input.h"
#include "play/RunnerControls.h"
#include "play/Runner_Player.h"

namespace play_test {

class PlayFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameplayScript::isGameStarted = false;
        GameplayScript::isGameComplete = false;
        // Every interstitial asked for shows, one frame after the last one.
        ads().showSeconds = 0;  // adverts end as they show: the level goes on at once
        ads().loadSeconds = 0.01f;
        ads().SetInterstitialLoaded(true);
    }

    rt::Adverts& ads() { return *engine().Get<rt::Adverts>(); }
    rt::Input& input() { return *engine().Get<rt::Input>(); }
    bool Shown(const std::string& path) { return Obj(path)->activeSelf(); }
    // The scene's control record (the scene must carry kPlayerControls).
    RunnerControls& controls() { return *engine().FindObjectOfType<RunnerControls>(); }
    ControlRecord& record() { return controls().record; }

    // The player's control record as the runner levels carry it, for inline scenes.
    static constexpr const char* kPlayerControls =
        R"({"name": "PlayerControls", "components": [{"type": "RunnerControls"}]})";

    // A whole stroke of finger 0, one frame per point: Began at `from`, Moved through each of
    // `moves`, Ended at `to`.
    void Stroke(rt::Vec2 from, std::initializer_list<rt::Vec2> moves, rt::Vec2 to, float dt = kFrame) {
        input().QueueTouch(0, rt::TouchPhase::Began, from);
        Frame(dt);
        for (rt::Vec2 m : moves) {
            input().QueueTouch(0, rt::TouchPhase::Moved, m);
            Frame(dt);
        }
        input().QueueTouch(0, rt::TouchPhase::Ended, to);
        Frame(dt);
    }

    // A frame time that sums exactly in binary, so thresholds can be hit on the dot.
    static constexpr float kFrame = 1.0f / 16.0f;

    // A lane runner "Runner" as the levels carry it, with one more script and `children`
    // (JSON objects), and the player's controls; loaded and run one frame.
    void LoadRunner(const std::string& script, const std::string& children) {
        LoadJson(R"({"version": 1, "objects": [{"name": "Runner", "tag": "Player", "position": [-37.167, 0, 5],
            "components": [{"type": "Runner_Player"}, {"type": "Rigidbody"}, {"type": "Animator"},
                           {"type": ")" +
                 script + R"("}], "children": [)" + children + "]}, " + kPlayerControls + "]}");
        Frame(kFrame);
    }
};

}  // namespace play_test
