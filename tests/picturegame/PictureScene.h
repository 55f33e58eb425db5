/*
 * Builds a small but complete game as JSON and drives it through the engine, so that the
 * controller, the targets and the screens are tested together. PictureScene turns a SceneSetup
 * into text with the help of small node builders; Load attaches the sound log, loads that text and
 * runs one frame. From then on a test taps objects directly, advances frames and reads fields,
 * texts and recorded clip names. Object names tie the parts together: the controller's fields
 * refer to them in the JSON and the tests look them up by the same paths. A setup must be complete
 * before Load, since later changes to it do not reach the scene.
 */
#pragma once
// A picture-game scene built inline for the tests: two picture templates, the edge markers of
// an area of a chosen size, the top bar, the score panel, the screens, a shaken board, and a
// controller whose fields a test may override.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Fixture.h"
#include "picturegame/HOGGameController.h"
#include "picturegame/HOGhiddenObject.h"
#include "engine/audio/Audio.h"
#include "engine/core/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/draw/Render.h"
#include "engine/ui/Ui.h"

namespace picturegame_test {

using nlohmann::json;

// Frames of an exact binary length, so clocks add up without rounding.
constexpr float kDt = 0.0625f;
// Left and bottom stay fixed while the setup's width and height move the other two edges, so the
// default area runs from -5 to 5 across and from -2 to 2 upwards.
constexpr float kAreaLeft = -5;
constexpr float kAreaBottom = -2;

// Tests fill this with designated initializers, which must follow the declaration order, so
// reordering the fields breaks their compilation.
struct SceneSetup {
    float width = 10;
    float height = 4;
    json controller = json::object();  // controller fields over the defaults below
    bool withAudio = true;             // the controller's audio source
    json extraObjects = json::array();
};

// A text with a "Shadow" child that has a text of its own. The game has to write both, and the
// tests compare the two strings.
inline json Label(const char* name) {
    json text = {{"type", "Text"}};
    return {{"name", name},
            {"components", json::array({text})},
            {"children", json::array({{{"name", "Shadow"}, {"components", json::array({text})}}})}};
}

inline json Clip(const char* name, float length) { return {{"name", name}, {"length", length}}; }

inline json PictureTemplate(const char* name) {
    json sprite = {{"type", "SpriteRenderer"}, {"sprite", name}};
    json player = {
        {"type", "Animation"},
        {"clips", json::array({Clip("Intro", 0.2f), Clip("Hint", 0.5f), Clip("Find", 0.5f), Clip("Icon", 0.3f)})}};
    json hidden = {{"type", "HOGhiddenObject"},
                   {"animationIntro", Clip("Intro", 0.2f)},
                   {"animationHint", Clip("Hint", 0.5f)},
                   {"animationFind", Clip("Find", 0.5f)},
                   {"animationIcon", Clip("Icon", 0.3f)}};
    return {{"name", name}, {"components", json::array({sprite, player, hidden})}};
}

// A scene object: a name, its components, its children and an optional position.
inline json Node(const char* name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}
// The node is taken by value, so the position goes into a copy and the caller's node keeps its own
// state.
inline json At(json node, float x, float y, float z = 0) {
    node["position"] = json::array({x, y, z});
    return node;
}

inline std::string PictureScene(const SceneSetup& setup) {
    json controller = {{"type", "HOGGameController"},
                       {"objectList", json::array({"$Apple", "$Pear"})},
                       {"edgeTop", "Area/Top"},
                       {"edgeBottom", "Area/Bottom"},
                       {"edgeLeft", "Area/Left"},
                       {"edgeRight", "Area/Right"},
                       {"topBar", "TopBar"},
                       {"scoreBar", "ScoreBar"},
                       {"optionsScreen", "Options"},
                       {"timeUpScreen", "TimeUp"},
                       {"gameOverScreen", "GameOver"},
                       {"audioFind", "find"},
                       {"audioWin", "win"},
                       {"audioTimeup", "timeup"},
                       {"audioHint", "hint"},
                       {"screenIntroAnimation", Clip("Intro", 0.5f)},
                       {"screenOutroAnimation", Clip("Outro", 0.5f)}};
    // This replaces whole top-level fields and does not merge nested ones. A null in the setup
    // overwrites the default with null, which is how a test takes the options screen away. It has
    // to come after the defaults are filled in.
    controller.update(setup.controller);
    json shake = {{"type", "HOGShakeTarget"}, {"strength", json::array({0.2, 0.2, 0})}, {"shakeTarget", "Board"}};
    // The shaker sits on the same object as the controller but moves "Board", a separate object,
    // so a test finds the shaker under "GameController".
    json controllerComponents = json::array({controller, shake});
    if (setup.withAudio) controllerComponents.push_back({{"type", "AudioSource"}});
    json gameController = Node("GameController", controllerComponents);
    gameController["tag"] = "GameController";

    json screenClips = {{"type", "Animation"}, {"clips", json::array({Clip("Intro", 0.5f), Clip("Outro", 0.5f)})}};
    json clockColors = {{"type", "HOGAnimateColors"},
                        {"colorList", json::array({json::array({1, 1, 1, 1}), json::array({1, 0, 0, 1})})}};
    json image = {{"type", "Image"}};

    // Only the coordinate that matters is set on each marker: y for top and bottom, x for left and
    // right. A height of 0 puts the top and bottom markers in the same place.
    json area = Node("Area", json::array(),
                     json::array({At(Node("Top"), 0, kAreaBottom + setup.height), At(Node("Bottom"), 0, kAreaBottom),
                                  At(Node("Left"), kAreaLeft, 0), At(Node("Right"), kAreaLeft + setup.width, 0)}));
    json topBarBase = Node("Base", json::array(),
                           json::array({At(Node("GlassIcon"), -3, 0), Label("FindObjectText"), Label("TimerText"),
                                        Node("TimerClock", json::array({image, clockColors}))}));
    json topBar = At(Node("TopBar", json::array({screenClips}), json::array({topBarBase})), 0, 4);
    json scoreBar =
        Node("ScoreBar", json::array({screenClips}),
             json::array({Node("Base", json::array(), json::array({Label("RoundScore"), Label("TotalScore")}))}));
    json gameOver =
        Node("GameOver", json::array(), json::array({Node("Base", json::array(), json::array({Label("TotalScore")}))}));
    // Options starts away from the origin at 7, 8 with depth 2, so that a test can tell that
    // opening it centres the screen and keeps its depth.
    json objects = json::array({gameController, area, topBar, scoreBar, gameOver, Node("TimeUp"),
                                At(Node("Options", json::array({screenClips})), 7, 8, 2), At(Node("Board"), 1, 2, 3)});
    for (auto& o : setup.extraObjects) objects.push_back(o);
    json scene = {{"version", 1},
                  {"templates", json::array({PictureTemplate("Apple"), PictureTemplate("Pear")})},
                  {"objects", objects}};
    return scene.dump();
}

// Every sound started, by clip name.
struct SoundLog : rt::Audio::Sink {
    std::vector<std::string> clips;
    // Only the clip name is kept, so Count tells how often a clip was started, not whether it is
    // still playing. Stops and volume changes leave no trace.
    void Started(const rt::AudioSource&, const std::string& clip, bool) override { clips.push_back(clip); }
    void Stopped(const rt::AudioSource&) override {}
    void Volume(const rt::AudioSource&, float) override {}
    int Count(const std::string& clip) const { return int(std::count(clips.begin(), clips.end(), clip)); }
};

// Platform components that only scene files name: referencing their registration links them
// into the test program.
inline void LinkSceneComponents() {
    (void)rt::SpriteRenderer::StaticClass();
    (void)rt::Camera::StaticClass();
}

// Base for the picture game tests. Targets and decoys are looked up afresh on each call from the
// children of the top edge marker, so a list taken earlier goes on holding copies that have since
// been found.
class PictureGameTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        LinkSceneComponents();
        EngineFixture::SetUp();
    }
    // Loads the scene and runs its first frame, in which the controller builds the round.
    void Load(const SceneSetup& setup = {}) {
        // The sink goes in before the scene is loaded, so that sounds started during loading or in
        // the first frame are counted too.
        engine().Get<rt::Audio>()->SetSink(&sounds_);
        LoadJson(PictureScene(setup));
        Frame(kDt);
    }
    // The sound log is a member of this class and is destroyed before the base fixture, so the
    // audio must not keep a pointer to it.
    void TearDown() override { engine().Get<rt::Audio>()->SetSink(nullptr); }
    picturegame::HOGGameController& controller() { return *Comp<picturegame::HOGGameController>("GameController"); }
    rt::SceneObject* edgeTop() { return Obj("Area/Top"); }
    std::string Text(const std::string& path) { return Comp<rt::Text>(path)->text; }
    // The round's unfound target copies and its decoys, in child order.
    std::vector<rt::SceneObject*> Targets() { return Children(true); }
    std::vector<rt::SceneObject*> Decoys() { return Children(false); }
    // Calls OnTap on each script of the object directly, with no screen position or hit test. A
    // test can therefore tap a copy that is already found or falling.
    void Tap(rt::SceneObject* o) {
        for (auto& c : o->components())
            if (auto* s = dynamic_cast<rt::Script*>(c.get())) s->OnTap();
    }
    int Played(const std::string& clip) const { return sounds_.Count(clip); }
    rt::AudioSource& audio() { return *Comp<rt::AudioSource>("GameController"); }

private:
    std::vector<rt::SceneObject*> Children(bool targets) {
        std::vector<rt::SceneObject*> out;
        for (auto* c : edgeTop()->children()) {
            auto* h = c->GetComponent<picturegame::HOGhiddenObject>();
            // Copies swept away at the end of a round get a Rigidbody2D and stay children of the
            // marker while they fall. Leaving them out keeps old copies from mixing with those of
            // the next round.
            if (h && h->isHidden == targets && !c->GetComponent<rt::Rigidbody2D>()) out.push_back(c);
        }
        return out;
    }
    SoundLog sounds_;
};

}  // namespace picturegame_test
