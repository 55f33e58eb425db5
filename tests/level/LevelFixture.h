/*
 * Gives the level tests an engine with a store of its own, a scene they can vary, and a game clock
 * they can step to a chosen moment. Setup writes the content, makes the engine and clears the
 * static flags; a test then stores its values, opens the level, starts the run and advances time.
 * The scene text and the lookup helpers are tied together by object paths such as "UI/Time", so a
 * renamed object must change in both, and in the tests that name it.
 */
#pragma once
// A level scene built inline: the controller with its labels, buttons and dialogs, the named
// sounds and images, four characters with their ragdolls, the objective dialog with its
// tutorial panels, a finish, a pit, an obstacle and the pause dialog. The content folder holds
// the scenes a level leads to, so a requested load really happens.
#include <string>
#include <vector>

#include "Fixture.h"
#include "GameContent.h"
#include "level/FinalPosScriptNew.h"
#include "level/GameCompleteScript.h"
#include "level/GameFailScript.h"
#include "level/GameplayScript.h"
#include "level/MyVehicleMenager.h"
#include "level/ObjectiveDialogScript.h"
#include "level/PauseMenuScript.h"
#include "level/PlayerFallenScript.h"
#include "engine/services/Adverts.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/anim/FollowCamera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "play/GetObjectScript.h"

namespace level_test {

// The values that tests vary, written into the controller's fields in the scene. The found label
// shows one more than targetObjects, so 5 reads as "0/6", and totalHints is added to the stored
// hints at the scene start.
struct LevelOptions {
    float levelTime = 90;
    int targetObjects = 5;
    int totalHints = 2;
};

// Builds the scene by joining raw string pieces around the options and the repeated parts. The
// runners and ragdolls come from one loop, so entry n of the character list and entry n of the
// ragdoll list carry the same number.
inline std::string LevelSceneJson(const LevelOptions& o = {}) {
    std::string characters, ragdolls, characterList, ragdollList;
    for (int n = 1; n <= 4; ++n) {
        std::string s = std::to_string(n);
        // JSON allows no comma after the last entry, so each entry but the first brings its own in
        // front.
        std::string sep = n > 1 ? "," : "";
        // Runner n stands at x = n, kinematic and without gravity, so physics does not carry it
        // off while a test lets time pass. Body must stay the first child, because the controller
        // points the camera at that one, and it starts inactive so that a test can see the run
        // switch it on.
        characters += sep + R"({"name": "Runner)" + s + R"(", "tag": "Player", "position": [)" + s +
                      R"(, 0, 0], "components": [{"type": "Animator"}, {"type": "BoxCollider"},
                           {"type": "Rigidbody", "useGravity": false, "isKinematic": true}],
                         "children": [{"name": "Body", "active": false}, {"name": "Head"}]})";
        ragdolls += sep + R"({"name": "Ragdoll)" + s + R"(", "active": false})";
        characterList += sep + "\"Characters/Runner" + s + "\"";
        ragdollList += sep + "\"Ragdolls/Ragdoll" + s + "\"";
    }
    // Component fields refer to other objects by full path, and each path must match a name in the
    // tree further down. The finish, the pit and the obstacle lie 1000, 100 and 500 units away
    // from the row of runners, so a runner standing still does not touch them and contacts happen
    // only when a test brings them about.
    return R"({"version": 1, "objects": [
      {"name": "Controller", "components": [{"type": "GameplayScript",
         "LevelTime": )" +
           std::to_string(o.levelTime) + R"(, "Target_No_Of_Object": )" + std::to_string(o.targetObjects) +
           R"(, "TotalHints": )" + std::to_string(o.totalHints) + R"(,
         "GameButtons": ["UI/PauseBtn", "UI/VideoBtn"], "TimeText": "UI/Time", "RewardText": "UI/Reward",
         "Hints": "UI/Hints", "FoundObjectText": "UI/Found", "VideoBtn": "UI/VideoBtn",
         "GameCompleteDialog": "UI/CompleteDialog", "GameFailDialog": "UI/FailDialog",
         "pausedialouge": "UI/InLevelPause", "waitImg": "UI/Wait",
         "MoveTouch": "UI/MoveTouch", "TurnAndLookAround": "UI/Look"}]},
      {"name": "GPSound", "components": [{"type": "AudioSource", "loop": true}]},
      {"name": "LevelCompleteSound", "components": [{"type": "AudioSource"}]},
      {"name": "LevelFailsound", "components": [{"type": "AudioSource"}]},
      {"name": "buttonclick", "components": [{"type": "AudioSource"}]},
      {"name": "CompleteImage", "components": [{"type": "Image", "enabled": false}]},
      {"name": "FailedImage", "components": [{"type": "Image", "enabled": false}]},
      {"name": "Camera", "components": [{"type": "FollowCamera"}]},
      {"name": "CameraSpot"},
      {"name": "Characters", "components": [{"type": "MyVehicleMenager", "characters": [)" +
           characterList + R"(]}],
       "children": [)" +
           characters + R"(]},
      {"name": "Ragdolls", "children": [)" +
           ragdolls + R"(]},
      {"name": "Finish", "position": [0, 0, 1000], "components": [{"type": "BoxCollider", "isTrigger": true},
         {"type": "FinalPosScriptNew"}]},
      {"name": "Pit", "position": [0, -100, 0], "components": [{"type": "BoxCollider", "isTrigger": true},
         {"type": "PlayerFallenScript", "Ragdoll": [)" +
           ragdollList + R"(],
          "PlayerHit": "Sounds/PlayerHit", "GirlHitSound": "Sounds/GirlHit", "MetalHit": "Sounds/MetalHit"}]},
      {"name": "Obstacle", "position": [0, 0, 500], "components": [{"type": "BoxCollider"},
         {"type": "PlayerFallenScript", "Ragdoll": [)" +
           ragdollList + R"(],
          "PlayerHit": "Sounds/PlayerHit", "GirlHitSound": "Sounds/GirlHit", "MetalHit": "Sounds/MetalHit"}]},
      {"name": "Sounds", "children": [
         {"name": "PlayerHit", "components": [{"type": "AudioSource"}]},
         {"name": "GirlHit", "components": [{"type": "AudioSource"}]},
         {"name": "MetalHit", "components": [{"type": "AudioSource"}]}]},
      {"name": "Pause", "components": [{"type": "PauseMenuScript", "PauseDialog": "UI/PauseMenu"}]},
      {"name": "Objective", "components": [{"type": "ObjectiveDialogScript", "player": "CameraSpot",
         "ObjectiveDialog": "UI/Objective", "Tutorial": "UI/Tutorial", "Tutorial2": "UI/Tutorial2",
         "Tutorial3": "UI/Tutorial3", "skipBtn": "UI/Skip"}]},
      {"name": "UI", "children": [
         {"name": "PauseBtn"}, {"name": "VideoBtn"},
         {"name": "Time", "components": [{"type": "Text"}]},
         {"name": "Reward", "components": [{"type": "Text"}]},
         {"name": "Hints", "components": [{"type": "Text"}]},
         {"name": "Found", "components": [{"type": "Text"}]},
         {"name": "Wait", "active": false},
         {"name": "InLevelPause", "active": false},
         {"name": "PauseMenu", "active": false},
         {"name": "MoveTouch", "components": [{"type": "Image"}]},
         {"name": "Look", "components": [{"type": "Image"}]},
         {"name": "Objective"},
         {"name": "Tutorial", "active": false}, {"name": "Tutorial2", "active": false},
         {"name": "Tutorial3", "active": false}, {"name": "Skip", "active": false},
         {"name": "CompleteDialog", "active": false, "components": [{"type": "GameCompleteScript", "Reward": "UI/CompleteDialog/Reward"}],
          "children": [{"name": "Reward", "components": [{"type": "Text"}]}]},
         {"name": "FailDialog", "active": false, "components": [{"type": "GameFailScript", "Reward": "UI/FailDialog/Reward"}],
          "children": [{"name": "Reward", "components": [{"type": "Text"}]}]}]}
    ]})";
}

class LevelFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The scene list has to be in the content folder before the engine is made, since the
        // engine's configuration points there.
        testing_support::WriteGameSceneList(dir_.File("content"));
        FreshEngine();
        // Process-wide state as a new run of the program finds it.
        GameplayScript::isGameStarted = false;
        // These flags are static and would otherwise carry over from the test before. FreshEngine
        // does not clear them, so a table of cases that makes several engines relies on the scene
        // start or resets them itself.
        GameplayScript::isGameComplete = false;
        GameplayScript::istimestart = false;
        PauseMenuScript::isGamePaused = false;
        PlayerFallenScript::isGameFail = false;
        FinalPosScriptNew::isGameComp = false;
        ObjectiveDialogScript::ResetTutorialState();
        // The controller reads this count for the found label when the scene starts, so a leftover
        // would show up there.
        GetObjectScript::FoundHiddenObj = 0;
    }

    // A new engine on an empty store of its own (for tables of cases that each start afresh).
    void FreshEngine() {
        rt::EngineConfig config;
        config.contentDir = dir_.File("content");
        // The counter is raised before use, giving progress1.db, progress2.db and so on. Nothing
        // stored for one case can then be read by the next, although they share a folder.
        config.storePath = dir_.File("progress" + std::to_string(++stores_) + ".db");
        MakeEngine(config);
        ads().loadSeconds = -1;
        // Adverts start out not ready, so one is shown only where a test has made it ready.
        ads().SetVideoReady(false);
        ads().SetInterstitialLoaded(false);
    }

    // Opens the level scene and runs its first frame (the scene starts).
    void OpenLevel(const LevelOptions& o = {}, const std::string& name = "Level3") {
        // Loading alone does not start the scripts; the frame after it does. Tests that must
        // change a component in between call the two steps themselves instead of this method.
        LoadJson(LevelSceneJson(o), name);
        Frame(kFrame);
    }
    // Confirms the objective dialog: the run starts (away from the tutorial level).
    void StartRun() { objective().OkButtonClicked(); }

    // Runs frames of at most kFrame until `seconds` of game time have passed, or until the
    // game freezes (then one more frame runs, and game time stands).
    void Advance(double seconds) {
        // The target is fixed once and the time left is measured anew in each round, so rounding
        // does not build up. The last frame is cut to fit: 0.1 s runs as 0.0625 and then 0.0375.
        // Zero or negative seconds run no frame at all.
        double target = engine().time().time + seconds;
        // The small margin keeps a rounding remainder from causing one more, nearly empty frame.
        while (engine().time().time + 1e-9 < target) {
            double left = target - engine().time().time;
            Frame(float(left < double(kFrame) ? left : double(kFrame)));
            // With a time scale of 0 the game clock stands still, so without this the target would
            // never be reached and the loop would not end.
            if (engine().timeScale() == 0) break;
        }
    }
    // Runs frames until `seconds` of game time have passed since the game clock stood at `t0`.
    void AdvanceTo(double t0, double seconds) { Advance(t0 + seconds - engine().time().time); }

    // These helpers look the component up on each call, so they stay right after a level is opened
    // again or a new engine is made. The level scene must be loaded first, since the result is
    // dereferenced directly.
    GameplayScript& controller() { return *Comp<GameplayScript>("Controller"); }
    ObjectiveDialogScript& objective() { return *Comp<ObjectiveDialogScript>("Objective"); }
    PauseMenuScript& pause() { return *Comp<PauseMenuScript>("Pause"); }
    PlayerFallenScript& pit() { return *Comp<PlayerFallenScript>("Pit"); }
    PlayerFallenScript& obstacle() { return *Comp<PlayerFallenScript>("Obstacle"); }
    FinalPosScriptNew& finish() { return *Comp<FinalPosScriptNew>("Finish"); }
    rt::Adverts& ads() { return *engine().Get<rt::Adverts>(); }

    rt::SceneObject* Runner(int n) { return Obj("Characters/Runner" + std::to_string(n)); }
    rt::Collider& RunnerCollider(int n) { return *Runner(n)->GetComponent<rt::BoxCollider>(); }
    // Fills in a collision with runner n by hand, so a test can pass it to a script without having
    // physics produce one. It points into the loaded scene and must not be kept beyond it.
    rt::Collision HitBy(int n) {
        rt::Collision c;
        c.other = Runner(n);
        c.collider = &RunnerCollider(n);
        return c;
    }
    // Reads the object's own active flag, so an object under an inactive parent can still count as
    // shown.
    bool Shown(const std::string& path) { return Obj(path)->activeSelf(); }
    bool ImageOn(const std::string& path) { return Comp<rt::Image>(path)->enabled(); }
    const std::string& Label(const std::string& path) { return Comp<rt::Text>(path)->text; }
    int Plays(const std::string& path) { return Comp<rt::AudioSource>(path)->playCount; }
    // Confirming the objective dialog plays this sound too, so a test that starts the run first
    // has to allow for one click.
    int Clicks() { return Plays("buttonclick"); }

    // A frame time that sums exactly in binary.
    static constexpr float kFrame = 1.0f / 16.0f;

private:
    int stores_ = 0;
};

}  // namespace level_test
