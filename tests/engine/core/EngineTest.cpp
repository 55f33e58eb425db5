// The runtime's contract: life of scripts, the order of one frame, time, delayed calls,
// routines, messages, copies, removal and scene loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneBinary.h"

namespace {

// Shared by all Recorders, so calls on different objects land in one list and their relative order
// can be compared. It outlives a single test, which is why the fixture empties it.
std::vector<std::string> gTrace;

// Records every engine call it gets, with its object's name.
class Recorder : public rt::Script {
    RT_COMPONENT(Recorder)
public:
    std::string id;
    // Both are filled from object paths in the scene text: "other" takes the object itself, "peer"
    // the Recorder on it, and loading fails when that object has none.
    rt::SceneObject* other = nullptr;
    Recorder* peer = nullptr;
    // Ping adds 1 and Add adds its argument, so a test can tell that both messages arrived. It is
    // not registered, so a scene file cannot set it.
    int count = 0;
    void Awake() override { gTrace.push_back(id + ".Awake"); }
    void OnEnable() override { gTrace.push_back(id + ".OnEnable"); }
    void OnDisable() override { gTrace.push_back(id + ".OnDisable"); }
    void Start() override { gTrace.push_back(id + ".Start"); }
    void Update() override { gTrace.push_back(id + ".Update"); }
    void FixedUpdate() override { gTrace.push_back(id + ".FixedUpdate"); }
    void LateUpdate() override { gTrace.push_back(id + ".LateUpdate"); }
    void OnGUI() override { gTrace.push_back(id + ".OnGUI"); }
    void Ping() {
        gTrace.push_back(id + ".Ping");
        ++count;
    }
    void Add(int n) { count += n; }
    // The target of delayed calls. Invoke names it by text, so it has to be registered as an
    // operation below.
    void Later() { gTrace.push_back(id + ".Later"); }
};

// These texts are what scene files, SendMessage and Invoke use. A key that is not listed here,
// such as "idd", makes a scene with a Recorder fail to load.
RT_REGISTER(Recorder) {
    c.Field("id", &Recorder::id);
    c.Field("other", &Recorder::other);
    c.Field("peer", &Recorder::peer);
    c.Op("Ping", &Recorder::Ping);
    c.Op("Add", &Recorder::Add);
    c.Op("Later", &Recorder::Later);
}

// A script that runs routines on the clocks.
class Waiter : public rt::Script {
    RT_COMPONENT(Waiter)
public:
    static inline bool flag = false;  // survives scene loads like the game's own flags
    // Each routine adds its word after its wait has ended, so the list shows which waits are over
    // and in what order they ended.
    std::vector<std::string> done;
    // Waits on the clock that the time scale slows or stops; Real below waits on the one that it
    // leaves alone.
    rt::Routine Game(double s) {
        co_await rt::WaitSeconds(s);
        done.push_back("game");
    }
    rt::Routine Real(double s) {
        co_await rt::WaitRealSeconds(s);
        done.push_back("real");
    }
    // Adds one word for each of three frames, so it can be seen to resume once a frame and not to
    // run through in one go.
    rt::Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await rt::NextFrame();
            done.push_back("frame");
        }
    }
    rt::Routine Physics() {
        co_await rt::NextPhysicsStep();
        done.push_back("physics");
    }
    rt::Routine Child() {
        co_await rt::WaitSeconds(0.5);
        done.push_back("child");
    }
    // Waits for a whole other routine: "parent" can be added only after Child has waited its 0.5 s
    // and added "child".
    rt::Routine Parent() {
        co_await Child();
        done.push_back("parent");
    }
    // Has no wait, so it finishes as soon as it is started. The co_return is what makes it a
    // coroutine at all, since the body awaits nothing.
    rt::Routine Named() {
        done.push_back("named");
        co_return;
    }
};

// Named is registered because tests start it by its text, through StartRoutine and SendMessage.
// The other routines are started by calling them directly.
RT_REGISTER(Waiter) { c.Op("Named", &Waiter::Named); }

// Runs out of memory while its scene is built.
class OutOfMemory : public rt::Script {
    RT_COMPONENT(OutOfMemory)
public:
    // Throws while the loader is filling in the component, that is, with the new scene half built.
    void OnFieldsLoaded() override { throw std::bad_alloc(); }
};

RT_REGISTER(OutOfMemory) { (void)c; }

// A class known by name from the start, whose entry is made only when first asked for.
int gLazyEntriesMade = 0;
class LazyEntry : public rt::Script {
    RT_COMPONENT(LazyEntry)
public:
    int value = 0;
};

// The body runs when the entry is made, so the counter tells how many times that happened.
RT_REGISTER(LazyEntry) {
    ++gLazyEntriesMade;
    c.Field("value", &LazyEntry::value);
}

TEST(RegistryTest, AClassIsFoundByNameItsEntryMadeOnceAndListedWithAll) {
    // May be 0 or 1: another test in the same process can already have caused the entry to be
    // made, depending on which tests run and in what order.
    EXPECT_LE(gLazyEntriesMade, 1);
    const rt::ClassInfoBase* found = rt::ClassInfoBase::Find("LazyEntry");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(gLazyEntriesMade, 1);
    EXPECT_NE(found->FindField("value"), nullptr);
    EXPECT_EQ(rt::ClassInfoBase::Find("LazyEntry"), found);
    // The lookup by type and the lookup by name must give the same entry, since callers compare
    // and keep these pointers.
    EXPECT_EQ(&LazyEntry::StaticClass(), found);
    const auto all = rt::ClassInfoBase::All();
    EXPECT_NE(std::find(all.begin(), all.end(), found), all.end());
    EXPECT_NE(std::find_if(all.begin(), all.end(), [](auto* c) { return c->name() == "Recorder"; }), all.end());
    EXPECT_EQ(gLazyEntriesMade, 1);
    // One letter short and one letter long: the whole name has to match, not a prefix in either
    // direction.
    EXPECT_EQ(rt::ClassInfoBase::Find("LazyEntr"), nullptr);
    EXPECT_EQ(rt::ClassInfoBase::Find("LazyEntryX"), nullptr);
}

class EngineTest : public testing_support::EngineFixture {
protected:
    // Clears after the base set-up, so that calls recorded by an earlier test, or during the
    // set-up itself, do not count here.
    void SetUp() override {
        EngineFixture::SetUp();
        gTrace.clear();
    }
    // Hands over the trace and leaves an empty one, so each expectation sees just the calls made
    // since the last Take(). Calling it without using the result discards what has happened so
    // far.
    std::vector<std::string> Take() { return std::exchange(gTrace, {}); }
};

// A refers to B, which comes later in the file, so references can be resolved only once the
// objects they name exist.
constexpr const char* kTwo = R"({"version": 1, "objects": [
  {"name": "A", "components": [{"type": "Recorder", "id": "a", "other": "B", "peer": "B"}]},
  {"name": "B", "components": [{"type": "Recorder", "id": "b"}]}
]})";

TEST_F(EngineTest, CreationsOfTheWholeSceneRunBeforeAnyStartThenOneFrameInOrder) {
    LoadJson(kTwo);
    // Loading runs Awake and OnEnable object by object, without waiting for a frame; Start is left
    // for the first frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Frame(0.02f);
    // Each phase goes through both scripts before the next phase begins. This first frame expects
    // no physics step; the second one has it ahead of Update, and has no Start.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                "b.LateUpdate", "a.OnGUI", "b.OnGUI"}));
    Frame(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI"}));
    EXPECT_EQ(Comp<Recorder>("A")->other, Obj("B"));
    EXPECT_EQ(Comp<Recorder>("A")->peer, Comp<Recorder>("B"));
}

// Being hidden and being disabled differ at load: a script on an inactive object gets no call at
// all, while a disabled script on an active object gets Awake but not OnEnable.
TEST_F(EngineTest, HiddenObjectAndDisabledScriptStartWhenFirstShown) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Dialog", "active": false, "components": [{"type": "Recorder", "id": "d"}]},
      {"name": "Off", "components": [{"type": "Recorder", "id": "o", "enabled": false}]}
    ]})");
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.Awake"}));
    // Three frames of 0.005 s and the later one of 0.004 s add up to 0.019 s, just under the 0.02
    // s physics step, so no FixedUpdate gets into the lists compared here.
    Frames(3, 0.005f);
    EXPECT_TRUE(Take().empty());
    Obj("Dialog")->SetActive(true);
    // Awake and OnEnable run inside SetActive, before any frame; Start waits for the next frame,
    // as it does after loading.
    EXPECT_EQ(Take(), (std::vector<std::string>{"d.Awake", "d.OnEnable"}));
    Comp<Recorder>("Off")->SetEnabled(true);
    Frame(0.004f);  // no physics step in these frames
    EXPECT_EQ(Take(), (std::vector<std::string>{"o.OnEnable", "d.Start", "o.Start", "d.Update", "o.Update",
                                                "d.LateUpdate", "o.LateUpdate", "d.OnGUI", "o.OnGUI"}));
    Obj("Dialog")->SetActive(false);
    Obj("Dialog")->SetActive(true);
    // This frame brings the total to 0.029 s and may include a physics step, so the test counts
    // one entry instead of comparing the whole trace.
    Frame(0.01f);
    auto t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "d.Start"), 0) << "scene start runs once";
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    LoadJson(
        R"({"version": 1, "objects": [{"name": "W", "components": [{"type": "Waiter"}, {"type": "Recorder", "id": "w"}]}]})");
    // Gets Start out of the way before the waits begin.
    Frame(0.02f);
    auto* w = Comp<Waiter>("W");
    auto* r = Comp<Recorder>("W");
    w->StartRoutine(w->Game(0.1));
    w->StartRoutine(w->Real(0.1));
    r->Invoke("Later", 0.1f);
    // Stopped after the waits are set up but before any time passes, so none of their 0.1 s is
    // used up on the game clock.
    engine().SetTimeScale(0);
    Take();
    // 0.4 s of real time, four times what each wait needs: the real one ends and the two on game
    // time must not move.
    Frames(20, 0.02f);
    auto t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "w.FixedUpdate"), 0) << "no physics step while frozen";
    EXPECT_EQ(std::count(t.begin(), t.end(), "w.Later"), 0);
    EXPECT_EQ(w->done, (std::vector<std::string>{"real"}));
    engine().SetTimeScale(1);
    // 0.08 s of game time since the clock was released, still short of 0.1 s. The frozen 0.4 s
    // must not be credited to the wait.
    Frames(4, 0.02f);
    EXPECT_EQ(Take().back(), "w.OnGUI");
    EXPECT_EQ(w->done, (std::vector<std::string>{"real"}));
    // Now 0.12 s. Going past 0.1 s instead of stopping on it keeps rounding in the summed frame
    // times from deciding the result.
    Frames(2, 0.02f);
    EXPECT_EQ(w->done, (std::vector<std::string>{"real", "game"}));
}

TEST_F(EngineTest, DelayedCallsRunWhenDueJustUnderAndOver) {
    LoadJson(kTwo);
    Frame(0.02f);
    Take();
    // Due 1.0 s after this moment, not after the scene's start: the frame already run does not
    // count towards it.
    Comp<Recorder>("A")->Invoke("Later", 1.0f);
    Frames(49, 0.02f);  // 0.98 s
    auto t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.Later"), 0);
    Frame(0.02f);  // 1.00 s
    t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.Later"), 1);
    // Runs after the per-frame steps and before the late ones.
    auto at = std::find(t.begin(), t.end(), "a.Later");
    // b.Update is the last call of the Update phase and a.LateUpdate the first of the next, so
    // these neighbours pin the delayed call between the two phases.
    EXPECT_EQ(*(at - 1), "b.Update");
    EXPECT_EQ(*(at + 1), "a.LateUpdate");
}

// A and B carry the same scripts with the same waits; B is the control that shows cancelling on A
// did not reach beyond A's own scripts.
TEST_F(EngineTest, CancelAllAndStopAllOnlyTouchTheirScript) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "A", "components": [{"type": "Recorder", "id": "a"}, {"type": "Waiter"}]},
      {"name": "B", "components": [{"type": "Recorder", "id": "b"}, {"type": "Waiter"}]}
    ]})");
    Frame();
    Take();
    auto *ra = Comp<Recorder>("A"), *rb = Comp<Recorder>("B");
    auto *wa = Comp<Waiter>("A"), *wb = Comp<Waiter>("B");
    ra->Invoke("Later", 0.1f);
    ra->Invoke("Later", 0.2f);
    rb->Invoke("Later", 0.1f);
    wa->StartRoutine(wa->Game(0.1));
    wb->StartRoutine(wb->Game(0.1));
    // Without a name it drops both pending calls, the one due at 0.1 s and the one due at 0.2 s.
    ra->CancelInvoke();
    wa->StopAllRoutines();
    EXPECT_FALSE(ra->IsInvoking());
    EXPECT_TRUE(rb->IsInvoking());
    // Long enough for the later of A's calls to come due had it survived.
    RunFor(0.5f);
    auto t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.Later"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "b.Later"), 1);
    EXPECT_TRUE(wa->done.empty());
    EXPECT_EQ(wb->done, (std::vector<std::string>{"game"}));
}

TEST_F(EngineTest, RoutinesWaitForFramesPhysicsStepsAndOtherRoutines) {
    LoadJson(R"({"version": 1, "objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})");
    // A frame of no length lets the scripts start while the clocks stay at zero, so the physics
    // step falls exactly two frames of 0.01 s later.
    Frame(0.0f);
    auto* w = Comp<Waiter>("W");
    w->StartRoutine(w->Frames());
    w->StartRoutine(w->Physics());
    w->StartRoutine(w->Parent());
    // Each of the three routines reaches a wait before it adds anything.
    EXPECT_TRUE(w->done.empty());
    Frame(0.01f);  // no physics step yet (0.01 s of 0.02 s)
    EXPECT_EQ(w->done, (std::vector<std::string>{"frame"}));
    Frame(0.01f);
    // Within one frame, routines waiting for a physics step resume ahead of those waiting for the
    // next frame.
    EXPECT_EQ(w->done, (std::vector<std::string>{"frame", "physics", "frame"}));
    RunFor(0.5f);
    // The third frame word comes first, then at 0.5 s the child ends, and its parent goes on after
    // it.
    EXPECT_EQ(w->done, (std::vector<std::string>{"frame", "physics", "frame", "frame", "child", "parent"}));
    w->StartRoutine("Named");
    // No frame has run in between: StartRoutine itself runs a routine up to its first wait, and
    // this one has none.
    EXPECT_EQ(w->done.back(), "named");
}

// A message goes to each script on the object that has an operation of that name. Waiter has no
// Ping and is passed over, an unknown name does nothing, and an inactive object's script is not
// called.
TEST_F(EngineTest, MessagesReachEveryScriptAndMissingReceiversAreIgnored) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "A", "components": [{"type": "Recorder", "id": "a1"}, {"type": "Recorder", "id": "a2"}, {"type": "Waiter"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "id": "h"}]}
    ]})");
    Take();
    Obj("A")->SendMessage("Ping");
    Obj("A")->SendMessage("Add", 5);
    Obj("A")->SendMessage("NoSuchOperation");
    Obj("Hidden")->SendMessage("Ping");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a1.Ping", "a2.Ping"}));
    auto comps = Obj("A")->GetComponents<Recorder>();
    // 1 from Ping plus 5 from Add, on both Recorders.
    EXPECT_EQ(comps[0]->count, 6);
    EXPECT_EQ(comps[1]->count, 6);
    Obj("A")->SendMessage("Named");  // a routine started by a message
    EXPECT_EQ(Comp<Waiter>("A")->done, (std::vector<std::string>{"named"}));
}

// The template's script holds one reference into its own tree and one to a scene object. The "$"
// in "$Bus/Door" makes the path start at a template, not at a scene object.
TEST_F(EngineTest, CopiesAreNamedCloneAndTheirReferencesPointInsideTheCopy) {
    LoadJson(R"({"version": 1,
      "templates": [{"name": "Bus", "children": [{"name": "Door"}],
                     "components": [{"type": "Recorder", "id": "t", "other": "$Bus/Door", "peer": "Outside"}]}],
      "objects": [{"name": "Outside", "components": [{"type": "Recorder", "id": "out"}]}]})");
    Frame();
    const rt::SceneObject* templ = engine().FindTemplate("Bus");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(engine().Find("Bus"), nullptr) << "templates are not in the scene";
    rt::SceneObject* copy = engine().Instantiate(templ, rt::Vec3{1, 2, 3}, rt::Quat::Identity());
    EXPECT_EQ(copy->name(), "Bus(Clone)");
    EXPECT_EQ(copy->position(), (rt::Vec3{1, 2, 3}));
    auto* r = copy->GetComponent<Recorder>();
    EXPECT_EQ(r->other, copy->GetChild(0)) << "a reference inside the tree follows the copy";
    EXPECT_EQ(r->peer, Comp<Recorder>("Outside")) << "a reference outside stays";
    // Copies a live object this time, not a template. The suffix is added again, and the reference
    // must lead to the second copy's own child, not to the first copy's.
    rt::SceneObject* second = engine().Instantiate(copy);
    EXPECT_EQ(second->name(), "Bus(Clone)(Clone)");
    EXPECT_EQ(second->GetComponent<Recorder>()->other, second->GetChild(0));
}

TEST_F(EngineTest, RemovalWaitsForTheEndOfTheFrameOrItsDelay) {
    LoadJson(kTwo);
    Frame();
    Take();
    engine().Destroy(Obj("A"));
    // Still found by name after Destroy, because code later in the same frame may be using it.
    EXPECT_NE(Obj("A"), nullptr);
    Frame(0.02f);
    EXPECT_EQ(Obj("A"), nullptr);
    engine().Destroy(Obj("B"), 0.5f);
    // 0.48 s is just short of the 0.5 s delay; the 0.04 s that follows takes it to 0.52 s.
    RunFor(0.48f);
    EXPECT_NE(Obj("B"), nullptr);
    RunFor(0.04f);
    EXPECT_EQ(Obj("B"), nullptr);
}

// Three kinds of state meet a reload: a static of a script class, values in the store, and the
// scene's name. All of them must come through, and the stored values must also survive Reopen().
TEST_F(EngineTest, ReloadKeepsProcessWideFlagsAndStoredValues) {
    LoadJson(R"({"version": 1, "objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})", "MainMenu");
    Waiter::flag = true;
    store().SetInt("UserCash", 500);
    store().SetFloat("MusicVolume", 0.25f);
    engine().ReloadScene();
    Frame();
    EXPECT_EQ(engine().sceneName(), "MainMenu");
    EXPECT_TRUE(Waiter::flag);
    EXPECT_EQ(store().GetInt("UserCash"), 500);
    Reopen();
    EXPECT_EQ(store().GetInt("UserCash"), 500);
    EXPECT_EQ(store().GetFloat("MusicVolume"), 0.25f);
    // The flag is static and would otherwise stay set for tests that run later in the process.
    Waiter::flag = false;
}

// TimerText is itself active but sits under the inactive Base, and that is enough to hide it from
// searches by name and by tag. A path from a known parent still reaches it.
TEST_F(EngineTest, FindingByNameTagPathAndClass) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Canvas", "children": [{"name": "Base", "active": false, "children": [{"name": "TimerText", "tag": "Timer"}]}]},
      {"name": "Player", "tag": "Player", "components": [{"type": "Recorder", "id": "p"}]}
    ]})");
    EXPECT_EQ(engine().Find("Player"), Obj("Player"));
    EXPECT_EQ(engine().FindWithTag("Player"), Obj("Player"));
    EXPECT_EQ(engine().Find("TimerText"), nullptr) << "inactive objects are not found by name";
    EXPECT_EQ(engine().FindWithTag("Timer"), nullptr);
    EXPECT_NE(Obj("Canvas")->FindChild("Base/TimerText"), nullptr) << "child paths include inactive objects";
    EXPECT_EQ(engine().FindObjectOfType<Recorder>(), Comp<Recorder>("Player"));
}

// The main camera: the first active, enabled camera tagged "MainCamera", else the first active
// camera, as cameras join (scene, copies, new components), switch off and go.
TEST_F(EngineTest, MainCameraFollowsCamerasJoiningSwitchingAndLeaving) {
    LoadJson(R"({"version": 1,
      "templates": [{"name": "Rig", "tag": "MainCamera", "components": [{"type": "Camera"}]}],
      "objects": [{"name": "Plain", "components": [{"type": "Camera"}]},
                  {"name": "Hidden", "active": false, "tag": "MainCamera", "components": [{"type": "Camera"}]},
                  {"name": "Tagged", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
    // Asks the engine anew at each call, so each check sees the effect of the change just before
    // it.
    auto main = [this] { return rt::Camera::main(engine()); };
    EXPECT_EQ(main(), Comp<rt::Camera>("Tagged"));
    // Hidden stands before Tagged in the file, so once shown it takes precedence although Tagged
    // was the main camera until now.
    Obj("Hidden")->SetActive(true);
    EXPECT_EQ(main(), Comp<rt::Camera>("Hidden")) << "the first tagged one in the order they joined";
    Comp<rt::Camera>("Hidden")->SetEnabled(false);
    Comp<rt::Camera>("Tagged")->SetEnabled(false);
    EXPECT_EQ(main(), Comp<rt::Camera>("Plain")) << "no tagged camera on: the first one on";
    // Plain is on as well, but the copy brings the template's MainCamera tag with it and a tagged
    // camera goes first.
    rt::SceneObject* copy = engine().Instantiate(engine().FindTemplate("Rig"));
    EXPECT_EQ(main(), copy->GetComponent<rt::Camera>());
    engine().Destroy(copy);
    Frame();
    EXPECT_EQ(main(), Comp<rt::Camera>("Plain"));
    rt::SceneObject* added = engine().CreateObject("Added");
    // The tag is set before the camera exists, so it must be taken into account when the component
    // joins.
    added->SetTag("MainCamera");
    auto* camera = added->AddComponent<rt::Camera>();
    EXPECT_EQ(main(), camera);
    engine().Destroy(Obj("Plain"));
    engine().Destroy(added);
    Frame();
    // The cameras on Hidden and Tagged still exist but were switched off above, so there is none
    // left to choose.
    EXPECT_EQ(main(), nullptr);
    LoadJson(R"({"version": 1, "objects": [{"name": "Next", "components": [{"type": "Camera"}]}]})");
    EXPECT_EQ(main(), Comp<rt::Camera>("Next")) << "a new scene's cameras only";
}

// A parent of a few children is searched in order; a wide one through a table by name. Both
// give the first child of a name, and follow renames, moves, new children and removals.
TEST_F(EngineTest, ChildPathsOnNarrowAndWideParentsFollowChanges) {
    // The same steps run on a parent of each kind. The roots of both rounds stay in the engine,
    // hence their different names.
    for (int width : {3, 40}) {
        SCOPED_TRACE("children: " + std::to_string(width));
        rt::SceneObject* root = engine().CreateObject("Root" + std::to_string(width));
        std::vector<rt::SceneObject*> kids;
        for (int i = 0; i < width; ++i) kids.push_back(engine().CreateObject("Item" + std::to_string(i), root));
        rt::SceneObject* twin = engine().CreateObject("Item1", root);  // a second of that name
        rt::SceneObject* leaf = engine().CreateObject("Leaf", kids.back());
        const std::string last = "Item" + std::to_string(width - 1);
        // With 40 children, Item10 to Item19 also begin with "Item1", so a match on the prefix
        // alone would be wrong here.
        EXPECT_EQ(root->FindChild("Item1"), kids[1]) << "the first of two of a name";
        EXPECT_EQ(root->FindChild(last + "/Leaf"), leaf);
        // Names are numbered from 0, so the one with the width as its number was never made.
        EXPECT_EQ(root->FindChild("Item" + std::to_string(width)), nullptr);
        EXPECT_EQ(root->FindChild(""), nullptr);
        // Changes the order among siblings without changing a name, which must still change the
        // answer, since the first of two equal names wins.
        twin->SetAsFirstSibling();
        EXPECT_EQ(root->FindChild("Item1"), twin) << "moved before the other";
        // The twin's old name must lead to the remaining Item1 again, and its new name to the
        // twin.
        twin->SetName("Other");
        EXPECT_EQ(root->FindChild("Item1"), kids[1]);
        EXPECT_EQ(root->FindChild("Other"), twin);
        // The moved child has to leave the old parent's lookup and appear in the new one's, one
        // step deeper.
        kids[0]->SetParent(twin);
        EXPECT_EQ(root->FindChild("Item0"), nullptr);
        EXPECT_EQ(root->FindChild("Other/Item0"), kids[0]);
        rt::SceneObject* added = engine().CreateObject("Added", root);
        EXPECT_EQ(root->FindChild("Added"), added);
        engine().Destroy(added);
        Frame();  // removed at the end of the frame
        EXPECT_EQ(root->FindChild("Added"), nullptr);
    }
}

// A step of a child path is read eight bytes at a time: names ending on either side of a word's
// end, long names that share their first 16 bytes, bytes above 127, paths shorter than a word,
// and prefixes or extensions of a name, on a parent searched in order and on one with a table.
TEST_F(EngineTest, ChildPathStepsOfEveryLengthFindOnlyTheirOwnName) {
    // The digits in the names repeat their lengths: 7, 8 and 9 bytes lie around the end of one
    // word, 15, 16 and 17 around the end of two, and 24 fills three. The literal with bytes above
    // 127 is split because "be" would otherwise be read as part of the hex escape.
    const std::vector<std::string> names = {"A",
                                            "Seven77",
                                            "Eight888",
                                            "Nine99999",
                                            "Fifteen15151515",
                                            "Sixteen161616161",
                                            "Seventeen17171717",
                                            "TwentyFour24242424242424",
                                            "SharedPrefix1234-one",
                                            "SharedPrefix1234-two",
                                            "\xc3\x9c"
                                            "ber\xc3\xa4ll",
                                            "Has/Slash"};
    for (int filler : {0, 30}) {
        SCOPED_TRACE("other children: " + std::to_string(filler));
        rt::SceneObject* root = engine().CreateObject("Root" + std::to_string(filler));
        for (int i = 0; i < filler; ++i) engine().CreateObject("Item" + std::to_string(i), root);
        std::vector<rt::SceneObject*> kids;
        for (const std::string& n : names) kids.push_back(engine().CreateObject(n, root));
        // Has the same name as a direct child of the root, so finding it shows that the second
        // step searches under Nine99999 and not the root again.
        rt::SceneObject* deep = engine().CreateObject("Seventeen17171717", kids[3]);
        rt::SceneObject* b = engine().CreateObject("B", kids[0]);
        // Leaves out the last name, Has/Slash, which no path can reach: it is read as a step "Has"
        // followed by a step "Slash".
        for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_EQ(root->FindChild(names[i]), kids[i]) << names[i];
        EXPECT_EQ(root->FindChild("Has/Slash"), nullptr) << "a '/' always divides steps";
        EXPECT_EQ(root->FindChild("Nine99999/Seventeen17171717"), deep);
        EXPECT_EQ(root->FindChild("A/B"), b) << "a path shorter than a word";
        // A slash at the end is accepted, while an empty step in the middle, as in the next check,
        // finds nothing.
        EXPECT_EQ(root->FindChild("A/B/"), b);
        EXPECT_EQ(root->FindChild("A//B"), nullptr);
        // Near misses: a byte too few, a byte too many, the same length with a different end
        // ("SharedPrefix1234-thr" against "-one"), and the first step of a name that contains a
        // slash.
        for (const char* miss : {"Seven7", "Seven777", "Eight88", "Eight8888", "Sixteen16161616", "Sixteen1616161611",
                                 "SharedPrefix1234-thr", "SharedPrefix1234", "SharedPrefix1234-one!",
                                 "\xc3\x9c"
                                 "ber",
                                 "Nine99999/Seventeen1717171", "A/BB", "Has"})
            EXPECT_EQ(root->FindChild(miss), nullptr) << miss;
    }
}

// P stands at x = 10 and is turned 90 degrees about y, so C's local (0, 0, 1) becomes a world
// offset of (1, 0, 0) and C stands at x = 11.
TEST_F(EngineTest, TransformsReparentingAndSiblingOrder) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "P", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [{"name": "C", "position": [0, 0, 1]}, {"name": "D"}]},
      {"name": "Q", "position": [0, 5, 0]}
    ]})");
    rt::SceneObject* c = Obj("P/C");
    rt::Vec3 w = c->position();
    EXPECT_NEAR(w.x, 11, 1e-5);  // a turn of 90 degrees about y takes z to x
    EXPECT_NEAR(w.z, 0, 1e-5);
    c->SetParent(Obj("Q"));
    EXPECT_NEAR(c->position().x, 11, 1e-5);
    // Changing parents keeps the world place by default: C was at world height 0 and Q is at 5, so
    // the local height becomes 0 - 5 = -5.
    EXPECT_NEAR(c->localPosition().y, -5, 1e-5);
    Obj("P/D")->Translate({0, 0, 2});  // along its own forward, which is world x
    // D started at P's own place, x = 10, and moved 2 along its forward axis.
    EXPECT_NEAR(Obj("P/D")->position().x, 12, 1e-5);
    rt::SceneObject* e = engine().CreateObject("E", Obj("Q"));
    // A new child is added behind C, so without this call E would be at index 1.
    e->SetAsFirstSibling();
    EXPECT_EQ(Obj("Q")->GetChild(0), e);
    EXPECT_EQ(Obj("Q")->GetChild(1), c);
    rt::Vec3 eu = rt::Quat::Euler(30, 45, 0).EulerAngles();
    EXPECT_NEAR(eu.x, 30, 1e-3);
    EXPECT_NEAR(eu.y, 45, 1e-3);
}

// The world transforms an object keeps are, to the bit, what working them out from the parent
// chain gives, after each kind of change anywhere above, beside or below it.
TEST_F(EngineTest, KeptWorldTransformsAreTheChainsOwnAfterEveryChange) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "P", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1], "children": [
        {"name": "C", "position": [0, 0, 1], "rotation": [10, 0, 5], "children": [{"name": "W", "position": [1, 2, 3]}]},
        {"name": "D", "position": [0, 1, 0]}]},
      {"name": "Q", "position": [0, 5, 0], "rotation": [0, 0, 30]}
    ]})");
    // As the transforms were worked out before they were kept.
    struct Chain {
        // Goes up to the root and multiplies on the way back, parent on the left. The grouping
        // matters: the same product grouped otherwise can round differently and fail a comparison
        // to the bit.
        static rt::Mat4 Matrix(const rt::SceneObject* o) {
            rt::Mat4 local = rt::Mat4::TRS(o->localPosition(), o->localRotation(), o->localScale());
            return o->parent() ? Matrix(o->parent()) * local : local;
        }
        // Normalizes after each product, as the kept rotation must too, or the last bits would
        // differ. A root's rotation is returned as it is.
        static rt::Quat Rotation(const rt::SceneObject* o) {
            return o->parent() ? (Rotation(o->parent()) * o->localRotation()).Normalized() : o->localRotation();
        }
        // Takes the local place through the parent's matrix, and for a root returns it unchanged
        // instead of reading it out of the object's own matrix.
        static rt::Vec3 Position(const rt::SceneObject* o) {
            return o->parent() ? Matrix(o->parent()).MultiplyPoint3x4(o->localPosition()) : o->localPosition();
        }
    };
    // Compares the bytes, so there is no tolerance and even 0.0 and -0.0 count as different.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](const std::string& after) {
        // C and W are looked up by name because C changes parents during the test and a fixed path
        // would stop finding it. P, P/D and Q keep their paths.
        for (rt::SceneObject* o : {Obj("P"), Obj("P/D"), Obj("Q"), engine().Find("C"), engine().Find("W")}) {
            ASSERT_NE(o, nullptr) << after;
            EXPECT_TRUE(same(o->localToWorld(), Chain::Matrix(o))) << o->name() << " after " << after;
            EXPECT_TRUE(same(o->worldToLocal(), Chain::Matrix(o).Inverse())) << o->name() << " after " << after;
            EXPECT_TRUE(same(o->rotation(), Chain::Rotation(o))) << o->name() << " after " << after;
            EXPECT_TRUE(same(o->position(), Chain::Position(o))) << o->name() << " after " << after;
        }
    };
    struct Change {
        const char* what;
        const char* object;
        // A plain function pointer, so the lambdas in the table cannot capture; what they need
        // comes in as arguments.
        void (*run)(rt::SceneObject& o, rt::Engine& e);
    };
    using O = rt::SceneObject;
    using E = rt::Engine;
    using V = rt::Vec3;
    // The changes build on each other and their order matters: "the new parent's move" needs C to
    // be under Q already, and "the grandparent's move" needs C to be under D, itself a child of P.
    // Passing false to SetParent keeps the local values, so the world place of C and W jumps.
    const Change changes[] = {
        {"the root's place", "P", [](O& o, E&) { o.SetLocalPosition(V(3, 4, 5)); }},
        {"the root's turn", "P", [](O& o, E&) { o.SetLocalRotation(rt::Quat::Euler(20, 40, 0)); }},
        {"the root's scale", "P", [](O& o, E&) { o.SetLocalScale(V(1, 3, 0.5f)); }},
        {"the middle's world place", "C", [](O& o, E&) { o.SetPosition(V(-1, 2, 7)); }},
        {"the middle's world turn", "C", [](O& o, E&) { o.SetRotation(rt::Quat::Euler(0, 0, 75)); }},
        {"a move of the leaf alone", "W", [](O& o, E&) { o.Translate(V(0, 0, 1)); }},
        {"a sibling's move", "D", [](O& o, E&) { o.Rotate(V(0, 45, 0), rt::Space::World); }},
        {"a turn about a point", "C", [](O& o, E&) { o.RotateAround(V(1, 1, 1), V(0, 1, 0), 30); }},
        {"a look", "W", [](O& o, E&) { o.LookAt(V(5, 5, 5)); }},
        {"a new parent", "C", [](O& o, E& e) { o.SetParent(e.Find("Q")); }},
        {"the new parent's move", "Q", [](O& o, E&) { o.SetEulerAngles(V(5, 10, 15)); }},
        {"the old parent's move", "P", [](O& o, E&) { o.Translate(V(1, 0, 0)); }},
        {"no parent", "C", [](O& o, E&) { o.SetParent(nullptr); }},
        {"a new parent, places kept as they are", "C", [](O& o, E& e) { o.SetParent(e.Find("D"), false); }},
        {"the grandparent's move", "P", [](O& o, E&) { o.SetLocalScale(V(1, 1, 1)); }},
    };
    // Reads all transforms once before the first change. From then on each change meets values
    // already worked out, so one that fails to be renewed shows up in the next check.
    check("loading");
    for (const Change& c : changes) {
        c.run(*engine().Find(c.object), engine());
        check(c.what);
    }
}

// The 3D physics watches the objects its static colliders sit on: a move of such an object, or
// of one above it, lists the object that moved, once until it is taken; moves elsewhere list
// nothing. An object that goes leaves the list.
TEST_F(EngineTest, MovesOfWatchedObjectsAreListedOnceUntilTaken) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "P", "children": [{"name": "C", "children": [{"name": "W"}]}, {"name": "D"}]},
      {"name": "Q"}
    ]})");
    // Empties the list, as TakeMoved() removes what it returns and gives null at the end. The
    // names are sorted because the order of the list is not what is tested.
    auto taken = [&] {
        std::vector<std::string> names;
        while (rt::SceneObject* o = engine().TakeMoved()) names.push_back(o->name());
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(taken(), Names{}) << "nothing watched yet";
    // Marks W as watched and the objects above it as having something watched below. That second
    // mark lets a move of P or C be noticed, while D and Q, with nothing watched under them, stay
    // unmarked.
    Obj("P/C/W")->WatchPlace();
    EXPECT_TRUE(Obj("P/C/W")->placeWatched());
    EXPECT_FALSE(Obj("P/C")->placeWatched());
    EXPECT_TRUE(Obj("P/C")->placeWatchedBelow());
    EXPECT_TRUE(Obj("P")->placeWatchedBelow());
    EXPECT_FALSE(Obj("P/D")->placeWatchedBelow());
    EXPECT_FALSE(Obj("Q")->placeWatchedBelow());

    Obj("P/D")->SetLocalPosition({1, 0, 0});
    Obj("Q")->Rotate({0, 90, 0});
    EXPECT_EQ(taken(), Names{}) << "moves beside the watched object";
    Obj("P/C/W")->Translate({1, 0, 0});
    Obj("P/C/W")->SetLocalRotation(rt::Quat::Euler(0, 30, 0));
    Obj("P")->SetLocalScale({2, 2, 2});
    // W moved twice and is listed once. P's change of scale lists P alone: C and W are carried
    // along by it but are not listed for it.
    EXPECT_EQ(taken(), (Names{"P", "W"})) << "the object and the one above it, each once";
    EXPECT_EQ(taken(), Names{});
    Obj("P/C")->SetPosition({0, 1, 0});
    EXPECT_EQ(taken(), Names{"C"}) << "taken objects are listed again by their next move";

    // A new parent is watched for what it now carries; every change of parents is counted.
    unsigned parents = engine().hierarchyVersion();
    // C keeps its world place here, yet it is listed, and Q takes over the mark for what it now
    // carries.
    Obj("P/C")->SetParent(Obj("Q"));
    EXPECT_EQ(engine().hierarchyVersion(), parents + 1);
    EXPECT_TRUE(Obj("Q")->placeWatchedBelow());
    EXPECT_EQ(taken(), Names{"C"});
    Obj("Q")->SetPosition({0, 0, 5});
    EXPECT_EQ(taken(), Names{"Q"});

    // Listed, then gone at the end of a frame with no physics step (which would take the list).
    Obj("Q/C/W")->Translate({1, 0, 0});
    // Puts Q in the list beside W, so the last check can tell removing the lost entry from
    // emptying the whole list.
    Obj("Q")->Translate({1, 0, 0});
    engine().Destroy(Obj("Q/C"));
    Frames(1, 0.0f);
    EXPECT_EQ(Obj("Q/C"), nullptr);
    // W went together with its parent C. Had it stayed listed, TakeMoved() would hand out an
    // object that no longer exists.
    EXPECT_EQ(taken(), Names{"Q"});
}

// A scene text that must be refused and the full message expected for it, compared word for word.
struct BadScene {
    const char* json;
    const char* error;
};

class BadSceneTest : public EngineTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, NamesTheFileAndThePlaceAndKeepsTheOpenScene) {
    // A good scene is open first, so that the refused load has something it could damage.
    LoadJson(kTwo, "Good");
    std::string err;
    EXPECT_FALSE(engine().LoadSceneFromJson(GetParam().json, "Broken.json", err));
    EXPECT_EQ(err, GetParam().error);
    EXPECT_EQ(engine().sceneName(), "Good");
    EXPECT_NE(Obj("A"), nullptr);
    // Built from its compiled form, the scene fails in the same words.
    const nlohmann::json tree = nlohmann::json::parse(GetParam().json, nullptr, false);
    std::string compiled;
    // A text that cannot be parsed or compiled has no compiled form to compare, so such a case
    // ends with the checks above.
    if (tree.is_discarded() || !rt::WriteCompiledScene(tree, GetParam().json, compiled)) return;
    err.clear();
    EXPECT_FALSE(engine().LoadSceneFromJson(GetParam().json, "Broken.json", err, compiled));
    EXPECT_EQ(err, GetParam().error) << "compiled";
    EXPECT_EQ(engine().sceneName(), "Good");
    EXPECT_NE(Obj("A"), nullptr);
}

// The message gives the place as a path from the top of the file, with list positions counted from
// 0: /objects/0/components/0/type is the type of the first component of the first object. The
// first case is 27 characters long, so its byte 28 is the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadScene{"{\"version\": 1, \"objects\": [", "Broken.json: not valid JSON (byte 28)"},
        BadScene{"[]", "Broken.json: expected a scene object at the top"},
        BadScene{R"({"objects": []})", "Broken.json: /version: missing scene file version"},
        BadScene{R"({"version": 7, "objects": []})", "Broken.json: /version: unsupported scene file version 7"},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                 "Broken.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "Recorder", "idd": "x"}]}]})",
                 "Broken.json: /objects/0/components/0/idd: unknown field of Recorder"},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "Recorder", "id": 3}]}]})",
                 "Broken.json: /objects/0/components/0/id: expected a text"},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "Recorder", "other": "Y/Z"}]}]})",
                 "Broken.json: /objects/0/components/0/other: no object at path \"Y/Z\""},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "position": [1, 2]}]})",
                 "Broken.json: /objects/0/position: expected a list of 3 numbers"},
        BadScene{R"({"version": 1, "objects": [{"name": "X", "children": [{"nmae": "Y"}]}]})",
                 "Broken.json: /objects/0/children/0/nmae: unknown key of a scene object"},
        BadScene{
            R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "Recorder", "peer": "X2"}]}, {"name": "X2"}]})",
            "Broken.json: /objects/0/components/0/peer: object \"X2\" has no component of the field's type"}));

// A chain of `depth` objects, each the only child of the one before.
std::string NestedScene(size_t depth) {
    // Opens all levels, then closes them: for a depth of 2, two objects each opening a "children"
    // list, two times "]}", and a last "]}" for the scene itself.
    std::string text = R"({"version": 1, "objects": [)";
    for (size_t i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (size_t i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// Puts the copies under "templates" and leaves "objects" empty, so the cases built with it also
// show that templates count towards the limits.
std::string WideScene(size_t objects, const std::string& object) {
    std::string text = R"({"version": 1, "templates": [)";
    for (size_t i = 0; i < objects; ++i) text += (i ? "," : "") + object;
    return text + R"(], "objects": []})";
}

// Files beyond the stated limits are refused with one line before anything is built (before,
// 50,000 nested children overflowed the stack); files at the limits load.
TEST_F(EngineTest, ScenesBeyondTheLimitsAreRefusedAndScenesAtThemLoad) {
    struct Case {
        const char* name;
        std::string json;
        std::string error;  // empty: loads
    };
    // Four components to an object keep the two limits apart: 40000 components need 10000 objects,
    // well under the 20000 allowed. One object more makes 40004 components, so it is the component
    // limit that refuses the file.
    const std::string component = R"({"type": "Recorder"})";
    const std::string fourComponents =
        R"({"components": [)" + component + "," + component + "," + component + "," + component + "]}";
    const Case cases[] = {
        {"nested to the limit", NestedScene(rt::kMaxSceneDepth), ""},
        {"nested one deeper", NestedScene(rt::kMaxSceneDepth + 1), "Broken.json: objects nested deeper than 32 levels"},
        {"nested 50,000 deep", NestedScene(50000), "Broken.json: objects nested deeper than 32 levels"},
        {"objects to the limit", WideScene(rt::kMaxSceneObjects, "{}"), ""},
        {"one object more", WideScene(rt::kMaxSceneObjects + 1, "{}"), "Broken.json: more than 20000 objects"},
        {"components to the limit", WideScene(rt::kMaxSceneComponents / 4, fourComponents), ""},
        {"four components more", WideScene(rt::kMaxSceneComponents / 4 + 1, fourComponents),
         "Broken.json: more than 40000 components"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, because a case that loads replaces the open scene.
        LoadJson(kTwo, "Good");
        std::string err;
        // An empty expected text stands for success, so the return value and the message are both
        // checked from one field.
        EXPECT_EQ(engine().LoadSceneFromJson(c.json, "Broken.json", err), c.error.empty());
        EXPECT_EQ(err, c.error);
        if (!c.error.empty()) {
            EXPECT_NE(Obj("A"), nullptr);
        }
    }
}

// The exception thrown in OnFieldsLoaded must not leave the loader: it becomes an ordinary failed
// load with a message, and the scene that was open stays open.
TEST_F(EngineTest, RunningOutOfMemoryWhileBuildingASceneIsALineNotAnAbort) {
    LoadJson(kTwo, "Good");
    std::string err;
    EXPECT_FALSE(engine().LoadSceneFromJson(
        R"({"version": 1, "objects": [{"name": "X", "components": [{"type": "OutOfMemory"}]}]})", "Broken.json", err));
    EXPECT_EQ(err, "Broken.json: not enough memory to load the scene");
    EXPECT_EQ(engine().sceneName(), "Good");
    EXPECT_NE(Obj("A"), nullptr);
}

TEST_F(EngineTest, UnknownSceneNamesAreRefusedWithAMessage) {
    std::string err;
    EXPECT_FALSE(engine().LoadSceneNow("NoSuchScene", err));
    EXPECT_EQ(err, "unknown scene \"NoSuchScene\"");
    // This call gives no error back to its caller, so the refusal goes to the log, and no load may
    // be left pending for a later frame.
    engine().LoadScene("NoSuchScene");
    EXPECT_FALSE(engine().sceneLoadPending());
    EXPECT_TRUE(log().Contains("unknown scene \"NoSuchScene\""));
}

// A single long frame of 5 s moves game time and real time alike by no more than kMaxFrameSeconds.
// The clocks are narrowed to float because EXPECT_FLOAT_EQ compares floats, within rounding.
TEST_F(EngineTest, OneFrameNeverMovesTheClocksByMoreThanTheCap) {
    LoadJson(kTwo);
    Frame(5.0f);
    EXPECT_FLOAT_EQ(float(engine().time().time), rt::Time::kMaxFrameSeconds);
    EXPECT_FLOAT_EQ(float(engine().time().realtime), rt::Time::kMaxFrameSeconds);
}

}  // namespace
