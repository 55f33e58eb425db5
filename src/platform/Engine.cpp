/*
 * Drives the game one frame at a time and owns what lives in it: scene objects, script lists,
 * delayed calls, routines, subsystems and the store. RunFrame calls the phases in a fixed order,
 * and script hooks run inside them. As a hook may create, stop or remove things while a list is
 * being walked, new entries are appended, stopped routines are marked, and destroyed objects keep
 * their memory until EndFrame. A script passes through OnAttach, Awake and OnEnable when its
 * object comes up, and its Start is queued for the next start phase. Scene loads are requests that
 * EndFrame carries out once the frame's hooks are done.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdio>
#include <cstdlib>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/SceneFile.h"

// POSIX leaves this declaration to the program. OpenURL passes it on so that the started process
// inherits the environment.
extern char** environ;

namespace rt {

// One started routine together with the chain of routines it is awaiting. Drive fills in wait,
// deadline and frame when the top routine suspends, and the resume passes read them. A stop is
// only a mark while the routine runs, because a coroutine cannot be destroyed from inside its own
// call; finished means that its frames are gone.
struct Engine::Task {
    Script* owner = nullptr;
    std::vector<Routine::Handle> stack;  // the running routine on top, its callers below
    WaitKind wait = WaitKind::None;
    // Seconds on the game clock or the real clock, depending on wait; the other kinds of wait do
    // not use it.
    double deadline = 0;
    long frame = 0;  // frame in which the wait began
    bool stopped = false;
    bool finished = false;
    bool running = false;  // on the call stack right now
    // Destroys from the innermost routine outwards, since a child may still refer to values that
    // live in its caller's frame.
    void DestroyAll() {
        while (!stack.empty()) {
            stack.back().destroy();
            stack.pop_back();
        }
        finished = true;
    }
};

namespace {
// Frame times are floats: a call due at 1 s after fifty 0.02 s frames must not wait for a
// fifty-first because of rounding.
constexpr double kDueEpsilon = 1e-5;

// The table is sorted by order before the subsystems are made, so a smaller number is made, and
// called in each phase, earlier.
struct SubsystemEntry {
    std::type_index type;
    int order;
    SubsystemFactory make;
};
// The table is a local static, so it exists at the first registration even if that comes from a
// static initialiser in another source file.
std::vector<SubsystemEntry>& SubsystemTable() {
    static std::vector<SubsystemEntry> t;
    return t;
}
// The standard heap functions keep the largest element in front, so comparing by "later" brings
// the earliest call there. Calls due at the same time run in the order they were scheduled: with
// both due at 2.0, number 5 comes before number 6.
bool InvokeLater(const auto& a, const auto& b) {
    return a.when != b.when ? a.when > b.when : a.seq > b.seq;
}
}  // namespace

void RegisterSubsystem(std::type_index type, int order, SubsystemFactory make) {
    SubsystemTable().push_back({type, order, std::move(make)});
}

// The log, the screen size and the store are ready before the first subsystem is made, because
// each factory receives this engine and may use them.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    log_.SetEcho(config_.echoLog);
    width_ = config_.width;
    height_ = config_.height;
    store_ = std::make_unique<Store>(config_.storePath, &log_);
    if (const char* trace = std::getenv("GAME_TRACE_COMMITS"); trace && *trace) commitTrace_ = std::fopen(trace, "w");
    // A sorted copy; the stable sort keeps the order of registration among entries with equal
    // order.
    auto table = SubsystemTable();
    std::stable_sort(table.begin(), table.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& e : table) {
        auto s = e.make(*this);
        // The raw pointer is noted before ownership moves into the list, after which s is empty.
        subsystemByType_[e.type] = s.get();
        subsystems_.push_back(std::move(s));
    }
}

// The scene goes first, while the subsystems its components detach from still exist. The commit
// follows, so values that scripts store in OnDisable or OnDestroy are saved too, and the trace
// closes after that last commit.
Engine::~Engine() {
    UnloadScene();
    if (store_->Dirty() && store_->Commit()) TraceCommit();
    if (commitTrace_) std::fclose(commitTrace_);
    subsystems_.clear();
}

// ---------------------------------------------------------------- the frame

void Engine::RunFrame(float realSeconds) {
    AdvanceClocks(realSeconds);
    ReadInput();             // 1. input
    StepPhysics();           // 2. fixed physics steps
    DispatchTaps();          // 3. taps on colliders
    StartPendingScripts();   // 4. scene starts, then per-frame steps
    RunUpdates();
    RunDelayedCalls();       // 5. delayed calls and routines
    ResumeRoutines();
    Animate();               //    animation clips advance
    RunLateUpdates();        // 6. late per-frame steps
    Draw();                  // 7. 3D view, retained UI, GUI passes
    EndFrame();              // 8. removals, scene load, store commit
}

// Moves both clocks on by one frame. At half time scale a frame of 0.02 s adds 0.02 to realtime
// and 0.01 to the game time. Both get the capped length, so after a long stall they advance by
// kMaxFrameSeconds and no more.
void Engine::AdvanceClocks(float realSeconds) {
    // Written as a negated comparison so that a NaN becomes 0 along with negative values.
    if (!(realSeconds >= 0)) realSeconds = 0;
    realSeconds = std::min(realSeconds, Time::kMaxFrameSeconds);
    ++time_.frameCount;
    time_.unscaledDeltaTime = realSeconds;
    time_.realtime += realSeconds;
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;
}

void Engine::ReadInput() {
    for (auto& s : subsystems_) s->ReadInput();
}

void Engine::StepPhysics() {
    if (time_.timeScale <= 0) return;
    physicsAccumulator_ += time_.deltaTime;
    // A small tolerance so that 0.02 s frames give exactly one step each.
    constexpr double kEpsilon = 1e-7;
    while (physicsAccumulator_ + kEpsilon >= time_.fixedDeltaTime) {
        physicsAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        // A script steps only after its scene start.
        ForEachActive(fixedScripts_, [](Script& s) { s.FixedUpdate(); });
        // Routines waiting for a physics step go on after FixedUpdate and before the subsystems
        // simulate, so forces they apply count in this very step.
        RunPhysicsRoutines();
        for (auto& s : subsystems_) s->PhysicsStep(time_.fixedDeltaTime);
        time_.inFixedStep = false;
    }
    // The tolerance may let a step run a hair early and leave a tiny negative rest, which is
    // dropped here.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
}

void Engine::DispatchTaps() {
    for (auto& s : subsystems_) s->DispatchTaps();
}

void Engine::StartPendingScripts() {
    // Starts may show objects whose scripts then start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Script* s = startQueue_[i];
        if (!s) continue;
        // Cleared before the checks, so a script passed over because it is disabled or hidden can
        // be queued again when it is next enabled.
        s->startQueued_ = false;
        if (s->started_ || !s->enabled_ || !s->object()->activeInHierarchy_) continue;
        // Set before the call: a Start that switches its own script off and on again then finds
        // QueueStart refusing a second entry.
        s->started_ = true;
        s->Start();
    }
    startQueue_.clear();
}

void Engine::RunUpdates() {
    ForEachActive(updateScripts_, [](Script& s) { s.Update(); });
}

// Runs the calls that are due, earliest first. The heap may change under each call, as an
// operation can schedule or cancel others, so the front is read anew on each turn.
void Engine::RunDelayedCalls() {
    uint64_t seqLimit = invokeSeq_;  // calls scheduled now wait for a later frame
    while (!invokes_.empty()) {
        // A copy, taken because the entry leaves the heap before its operation runs.
        Invocation top = invokes_.front();
        if (top.when > time_.time + kDueEpsilon || top.seq >= seqLimit) break;
        std::pop_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
        invokes_.pop_back();
        // An entry from before the script's latest CancelInvoke carries an older generation and is
        // dropped.
        if (top.generation != top.script->invokeGeneration_) continue;
        top.op->call(*top.script, Arg{});
    }
}

// Resumes the routines whose wait is over, then sweeps out the finished ones. The count is taken
// beforehand: a routine started during the pass has already run up to its first wait in
// StartRoutine.
void Engine::ResumeRoutines() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference survives growth of the list, because the list holds pointers to tasks and
        // not the tasks themselves.
        Task& t = *tasks_[i];
        // A wait that began in this frame is not ended in it, so even a wait of zero seconds lasts
        // until the next frame.
        if (t.finished || t.stopped || t.frame >= time_.frameCount) continue;
        bool due = false;
        switch (t.wait) {
            case WaitKind::GameSeconds: due = time_.time + kDueEpsilon >= t.deadline; break;
            case WaitKind::RealSeconds: due = time_.realtime + kDueEpsilon >= t.deadline; break;
            case WaitKind::NextFrame: due = true; break;
            // Waits for a physics step end up here and stay; RunPhysicsRoutines resumes them.
            default: break;
        }
        if (due) Drive(t);
    }
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->finished; });
}

// Does not look at the frame number, so a routine that waits for physics steps in a loop goes on
// once per step, twice in a frame with two steps. Those that finish stay in the list until the
// sweep in ResumeRoutines.
void Engine::RunPhysicsRoutines() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        Task& t = *tasks_[i];
        if (!t.finished && !t.stopped && t.wait == WaitKind::PhysicsStep) Drive(t);
    }
}

void Engine::Animate() {
    for (auto& s : subsystems_) s->Animate();
}

void Engine::RunLateUpdates() {
    ForEachActive(lateScripts_, [](Script& s) { s.LateUpdate(); });
}

void Engine::Draw() {
    // Each subsystem opens its GUI pass before the first OnGUI, and drawing follows once the
    // scripts have issued their controls.
    for (auto& s : subsystems_) s->BeginGui();
    ForEachActive(guiScripts_, [](Script& s) { s.OnGUI(); });
    for (auto& s : subsystems_) s->Draw();
}

void Engine::EndFrame() {
    // Runs before the removals, so the subsystems still see the objects that are about to go.
    for (auto& s : subsystems_) s->EndFrame();
    // Removals after a delay whose time has come.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].when <= time_.time + kDueEpsilon) {
            destroyQueue_.push_back(delayedDestroys_[i].obj);
            // Erasing moves the next entry into place i, so the index stays where it is.
            delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Removals take effect.
    if (!destroyQueue_.empty()) {
        // Walked by index because an OnDestroy may queue further objects, which are then removed
        // in this same pass. An object that has already gone with its parent is skipped by
        // DestroyNow.
        for (size_t i = 0; i < destroyQueue_.size(); ++i) DestroyNow(destroyQueue_[i]);
        destroyQueue_.clear();
        // Memory is freed after the whole queue is done; until then the pointers in it, including
        // repeated ones, must stay readable.
        PurgeDestroyed();
    }
    // A requested scene load.
    if (!pendingScene_.empty()) {
        // The request is emptied before the load, so a script of the new scene can ask for another
        // one; that request is met at the end of the next frame.
        std::string name = std::exchange(pendingScene_, {});
        std::string err;
        if (!LoadSceneNow(name, err)) log_.Error(err);
    }
    CommitStore();
}

void Engine::CommitStore() {
    if (store_->Dirty() && store_->Commit()) TraceCommit();
}

void Engine::TraceCommit() {
    // For the kill test: every committed state of the store, one JSON line each.
    if (!commitTrace_) return;
    Json j = Json::object();
    for (auto& [k, v] : store_->All()) {
        if (auto* i = std::get_if<int32_t>(&v)) j[k] = *i;
        else j[k] = std::get<float>(v);
    }
    std::string line = j.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), commitTrace_);
    // Flushed line by line, so that if the process is killed the lines of earlier commits have
    // already left its buffer.
    std::fflush(commitTrace_);
}

// ---------------------------------------------------------------- scripts

void Engine::AddScript(Script* s) {
    s->clock_ = &time_;
    scripts_.push_back(s);
    // A script joins just the lists of the hooks its class reports, so the per-frame walks do not
    // visit scripts with nothing to do there.
    unsigned hooks = s->Class().hooks();
    if (hooks & kHookFixedUpdate) fixedScripts_.push_back(s);
    if (hooks & kHookUpdate) updateScripts_.push_back(s);
    if (hooks & kHookLateUpdate) lateScripts_.push_back(s);
    if (hooks & kHookGui) guiScripts_.push_back(s);
}

// The two flags keep a script from being queued twice and from starting a second time after it is
// switched off and on.
void Engine::QueueStart(Script* s) {
    if (s->started_ || s->startQueued_) return;
    s->startQueued_ = true;
    startQueue_.push_back(s);
}

// Brings up a component added to an existing object. On an inactive object a script stops after
// OnAttach; its Awake and OnEnable come from ObjectActivated when the object is first shown.
void Engine::ComponentAttached(Component* c) {
    components_.push_back(c);
    auto* s = dynamic_cast<Script*>(c);
    if (s) AddScript(s);
    c->OnAttach();
    if (c->object()->activeInHierarchy_) {
        c->OnActiveChanged(true);
        if (s && !s->awakened_) {
            s->awakened_ = true;
            s->Awake();
            // Looked at again because Awake may have disabled the script or hidden its object.
            if (s->enabled_ && s->object()->activeInHierarchy_) {
                s->onEnableCalled_ = true;
                s->OnEnable();
                QueueStart(s);
            }
        }
    }
}

// Passes a change of an object's active state to its components. awakened_ limits Awake to one
// call, and onEnableCalled_ keeps OnEnable and OnDisable in strict alternation, even if a hook
// changes the state again in between.
void Engine::ObjectActivated(SceneObject* o, bool active) {
    if (inTeardown_) return;
    // A component added by one of these hooks is brought up by ComponentAttached, so the walk
    // stops at the old count.
    size_t n = o->components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = o->components_[i].get();
        c->OnActiveChanged(active);
        auto* s = dynamic_cast<Script*>(c);
        if (!s) continue;
        if (active) {
            if (!s->awakened_) {
                s->awakened_ = true;
                s->Awake();
            }
            if (s->enabled_ && o->activeInHierarchy_ && !s->onEnableCalled_) {
                s->onEnableCalled_ = true;
                s->OnEnable();
                QueueStart(s);
            }
        } else {
            if (s->onEnableCalled_) {
                s->onEnableCalled_ = false;
                s->OnDisable();
            }
            // Hiding the object ends the script's routines. Disabling just the script, in
            // ScriptEnabled, leaves them running.
            StopAllRoutines(s);
        }
    }
}

// On a hidden object, or before Awake, there is nothing to call yet; ObjectActivated reads the
// enabled flag when the object is shown.
void Engine::ScriptEnabled(Script* s, bool enabled) {
    if (!s->object()->activeInHierarchy_ || !s->awakened_) return;
    if (enabled && !s->onEnableCalled_) {
        s->onEnableCalled_ = true;
        s->OnEnable();
        QueueStart(s);
    } else if (!enabled && s->onEnableCalled_) {
        s->onEnableCalled_ = false;
        s->OnDisable();
    }
}

// Registers and attaches the tree but calls no Awake; that follows in ActivateTrees, once the
// whole tree is attached.
void Engine::AwakenTree(SceneObject* o) {
    // Creation of every script of an adopted tree, parents before children.
    o->live_ = true;
    for (auto& c : o->components_) {
        components_.push_back(c.get());
        if (auto* s = dynamic_cast<Script*>(c.get())) AddScript(s);
        c->OnAttach();
    }
    for (auto* ch : o->children_) AwakenTree(ch);
}

// The tree is attached and listed among the roots before it is activated, so an Awake in it can
// already find its objects by name.
void Engine::SetLive(SceneObject* root) {
    AwakenTree(root);
    if (!root->parent_) roots_.push_back(root);
    ActivateTrees({root});
}

void Engine::ActivateTrees(const std::vector<SceneObject*>& roots) {
    // Every object knows whether it is active before any creation runs, so scripts can find
    // objects by name while the scene comes up, whatever their order in the file.
    std::vector<SceneObject*> order;
    // Pushed in reverse so that the stack yields file order, parents first: roots A and B with a
    // child A1 under A come out as A, A1, B.
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // The parent was handled earlier in this walk or was live before it, so its state is
        // already right. Children of a hidden object are visited too, so that their flags become
        // false.
        bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
        o->activeInHierarchy_ = parentActive && o->activeSelf_;
        if (o->activeInHierarchy_) order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    // An Awake earlier in the list may have hidden or destroyed an object further on, hence the
    // second look at its state.
    for (SceneObject* o : order)
        if (!o->destroyed_ && o->activeInHierarchy_) ObjectActivated(o, true);
}

// ---------------------------------------------------------------- delayed calls

void Engine::Invoke(Script* s, std::string_view opName, float delay) {
    const OpInfo* op = s->Class().FindOp(opName);
    if (!op || !op->call) {
        if (op && op->routine) {  // a routine named in a delayed call starts when it is due
            log_.Warning("Invoke: " + std::string(opName) + " of " + s->TypeName() + " is a routine");
        } else {
            log_.Warning("Invoke: no operation " + std::string(opName) + " on " + s->TypeName());
        }
        return;
    }
    // Negative and NaN delays count as 0. Such a call runs in this frame if it is scheduled before
    // the delayed-call phase, for instance in Update, and in the next frame if a delayed call
    // schedules it.
    if (!(delay >= 0)) delay = 0;
    invokes_.push_back({time_.time + double(delay), invokeSeq_++, s, op, s->invokeGeneration_});
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
}

void Engine::CancelInvoke(Script* s) {
    ++s->invokeGeneration_;
    std::erase_if(invokes_, [s](const Invocation& i) { return i.script == s; });
    // Erasing from the middle breaks the heap order, so the heap is built afresh.
    std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
}

bool Engine::IsInvoking(const Script* s) const {
    for (auto& i : invokes_)
        if (i.script == s && i.generation == s->invokeGeneration_) return true;
    return false;
}

// ---------------------------------------------------------------- routines

void Engine::StartRoutine(Script* s, Routine r) {
    if (!r.Valid()) return;
    auto t = std::make_unique<Task>();
    t->owner = s;
    t->stack.push_back(r.Release());
    // The task is in the list before it first runs, so a routine that calls StopAllRoutines in its
    // first stretch is found and marked. The raw pointer stays good if that stretch starts further
    // routines and the list grows.
    Task* raw = t.get();
    tasks_.push_back(std::move(t));
    // The routine runs up to its first wait before StartRoutine returns.
    Drive(*raw);
}

// Runs a task until it waits, ends or is stopped. If A awaits B, A suspends with a Child wait, B
// is pushed and runs in the same call, and when B ends A goes on without losing a frame.
void Engine::Drive(Task& t) {
    // Kept because a running routine may start another one, which nests a second Drive inside this
    // one.
    Task* outer = runningTask_;
    runningTask_ = &t;
    t.running = true;
    while (!t.stack.empty() && !t.stopped) {
        Routine::Handle h = t.stack.back();
        h.promise().wait = WaitKind::None;
        h.resume();
        // Leaves the coroutine on the stack, where DestroyAll below picks it up with its callers.
        if (t.stopped) break;
        if (h.done()) {
            h.destroy();
            t.stack.pop_back();
            continue;  // the caller goes on at once
        }
        auto& p = h.promise();
        if (p.wait == WaitKind::Child) {
            // The stack takes over the child's handle and destroys it when the child is done.
            t.stack.push_back(std::exchange(p.child, {}));
            continue;
        }
        // The wait is copied to the task so that the resume passes can judge it without touching
        // the coroutine. Deadlines count from the current clock reading, not from when the
        // previous wait was due.
        t.wait = p.wait;
        t.frame = time_.frameCount;
        if (p.wait == WaitKind::GameSeconds) t.deadline = time_.time + p.seconds;
        else if (p.wait == WaitKind::RealSeconds) t.deadline = time_.realtime + p.seconds;
        break;
    }
    runningTask_ = outer;
    t.running = false;
    if (t.stopped || t.stack.empty()) {
        // A routine that was stopped while it ran is destroyed once it is off the stack.
        t.DestroyAll();
    }
}

// Tasks stay in the list, as a caller further up may be walking it. One that is running right now
// is just marked, and Drive destroys it when control comes back there.
void Engine::StopAllRoutines(Script* s) {
    for (auto& t : tasks_) {
        if (t->owner != s || t->finished) continue;
        t->stopped = true;
        if (!t->running) t->DestroyAll();
    }
}

size_t Engine::runningRoutines() const {
    size_t n = 0;
    for (auto& t : tasks_) n += !t->finished && !t->stopped;
    return n;
}

// ---------------------------------------------------------------- objects

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* raw = o.get();
    objects_.push_back(std::move(o));
    raw->live_ = true;
    if (parent) {
        raw->parent_ = parent;
        parent->AppendChild(raw);
    } else {
        roots_.push_back(raw);
    }
    // The active state is worked out last, because it depends on the parent the object has just
    // been given.
    raw->RefreshActive(parent ? parent->activeInHierarchy_ : true);
    return raw;
}

// Copies an object, its components and its children, and notes each original with its copy in map
// so that Instantiate can redirect references. Nothing is attached or awakened here.
SceneObject* Engine::CloneTree(const SceneObject* src, SceneObject* parent, std::unordered_map<const void*, void*>& map) {
    auto o = std::make_unique<SceneObject>(this, src->name_);
    SceneObject* raw = o.get();
    objects_.push_back(std::move(o));
    map[src] = raw;
    raw->tag_ = src->tag_;
    raw->activeSelf_ = src->activeSelf_;
    raw->localPosition_ = src->localPosition_;
    raw->localRotation_ = src->localRotation_;
    raw->localScale_ = src->localScale_;
    raw->parent_ = parent;
    if (parent) parent->AppendChild(raw);
    for (auto& c : src->components_) {
        auto copy = c->Class().Clone(*c);
        // A component that cannot be copied is left out of the map too, so references to it go on
        // pointing at the original.
        if (!copy) {
            log_.Warning("cannot copy component " + c->TypeName() + " of " + src->Path());
            continue;
        }
        copy->object_ = raw;
        map[c.get()] = copy.get();
        raw->components_.push_back(std::move(copy));
    }
    for (auto* ch : src->children_) CloneTree(ch, raw, map);
    return raw;
}

namespace {
// Redirects references through the map of copies. One that points outside the copied tree is not
// in the map and keeps its target, and the same goes for null.
class RemapVisitor : public RefVisitor {
public:
    explicit RemapVisitor(const std::unordered_map<const void*, void*>& m) : map_(m) {}
    void Visit(SceneObject*& ref) override {
        auto it = map_.find(ref);
        if (it != map_.end()) ref = static_cast<SceneObject*>(it->second);
    }
    void Visit(Component*& ref) override {
        auto it = map_.find(ref);
        if (it != map_.end()) ref = static_cast<Component*>(it->second);
    }

private:
    const std::unordered_map<const void*, void*>& map_;
};
}  // namespace

// Copies first, then repairs references, then goes live, so an Awake in the copy already sees its
// own tree and not the original's.
SceneObject* Engine::Instantiate(const SceneObject* original, SceneObject* parent) {
    if (!original) return nullptr;
    std::unordered_map<const void*, void*> map;
    SceneObject* copy = CloneTree(original, parent, map);
    copy->name_ = original->name_ + "(Clone)";
    // References that point inside the copied tree now point at the copies.
    RemapVisitor remap(map);
    std::vector<SceneObject*> stack{copy};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) {
            for (auto& f : c->Class().fields())
                if (f.refs) f.refs(*c, remap);
            c->OnFieldsLoaded();
        }
        for (auto* ch : o->children_) stack.push_back(ch);
    }
    SetLive(copy);
    return copy;
}

SceneObject* Engine::Instantiate(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* o = Instantiate(original, parent);
    if (o) {
        // The copy's Awake and OnEnable have already run at the original's local place; its queued
        // Start sees the new one.
        o->SetPosition(position);
        o->SetRotation(rotation);
    }
    return o;
}

void Engine::Destroy(SceneObject* obj, float delay) {
    // Objects that were never made live, such as templates, are left alone.
    if (!obj || obj->destroyed_ || !obj->live_) return;
    if (delay > 0) {
        // The delay runs on the game clock, so it stands still while the time scale is 0. The
        // object stays fully in use until then.
        delayedDestroys_.push_back({time_.time + delay, obj});
        return;
    }
    destroyQueue_.push_back(obj);
}

// Ends an object's life in the scene but keeps its memory. OnDisable goes to scripts that had
// OnEnable, OnDestroy to those that had Awake, and the component detaches last so that both hooks
// can still use it.
void Engine::DestroyNow(SceneObject* o) {
    if (o->destroyed_) return;
    // Children first, so each object's scripts can still see their parent.
    while (!o->children_.empty()) DestroyNow(o->children_.back());
    // Set before the hooks run, so a nested call for the same object returns at once.
    o->destroyed_ = true;
    for (auto& c : o->components_) {
        if (auto* s = dynamic_cast<Script*>(c.get())) {
            if (s->onEnableCalled_) {
                s->onEnableCalled_ = false;
                s->OnDisable();
            }
            if (s->awakened_) s->OnDestroy();
        }
        c->OnDetach();
    }
    // During teardown the list of roots is left alone, since UnloadScene clears it as a whole.
    if (o->parent_) o->parent_->DetachChild(o);
    else if (!inTeardown_) roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
    // The object itself goes in PurgeDestroyed, with everything that still points at it.
}

// The tests below read destroyed_ through pointers to the objects, so each list that points at
// them is cleaned before objects_ frees them in the last line.
void Engine::PurgeDestroyed() {
    auto gone = [](const Script* s) { return !s || s->object()->destroyed_; };
    for (auto* list : {&scripts_, &fixedScripts_, &updateScripts_, &lateScripts_, &guiScripts_}) std::erase_if(*list, gone);
    std::erase_if(startQueue_, gone);
    std::erase_if(components_, [](const Component* c) { return !c || c->object()->destroyed_; });
    if (std::erase_if(invokes_, [](const Invocation& i) { return i.script->object()->destroyed_; }) > 0)
        std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
    for (auto& t : tasks_)
        if (t->owner && t->owner->object()->destroyed_ && !t->running) t->DestroyAll();
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->finished && !t->running; });
    std::erase_if(delayedDestroys_, [](const PendingDestroy& d) { return d.obj->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& p) { return p->destroyed_; });
}

namespace {
// Searches depth first in list order. With activeOnly a hidden object hides its whole subtree from
// the search.
SceneObject* FindIn(const std::vector<SceneObject*>& list, std::string_view name, bool activeOnly) {
    for (auto* o : list) {
        if (activeOnly && !o->activeInHierarchy()) continue;
        if (o->name() == name) return o;
        if (auto* f = FindIn(o->children(), name, activeOnly)) return f;
    }
    return nullptr;
}
void CollectTag(const std::vector<SceneObject*>& list, std::string_view tag, std::vector<SceneObject*>& out) {
    for (auto* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (o->tag() == tag) out.push_back(o);
        CollectTag(o->children(), tag, out);
    }
}
}  // namespace

// Finds active objects. A name with a slash is taken as a path, and as FindByPath also finds
// hidden objects, its result is checked here.
SceneObject* Engine::Find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        SceneObject* o = FindByPath(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    return FindIn(roots_, name, true);
}

SceneObject* Engine::FindByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto* r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // For the path "Canvas/Panel/Title" the root is "Canvas" and the rest, "Panel/Title", is
        // looked up below it. If one root of that name lacks the rest, the next one of the same
        // name is tried.
        if (auto* o = r->FindChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    CollectTag(roots_, tag, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    CollectTag(roots_, tag, out);
    return out;
}

SceneObject* Engine::FindTemplate(std::string_view name) const {
    // Only the top object of a template tree counts, not the objects inside it.
    for (auto& t : templates_)
        if (!t->parent() && t->name() == name) return t.get();
    return nullptr;
}

// ---------------------------------------------------------------- scenes

bool Engine::LoadSceneList(std::string& error) {
    std::string path = config_.contentDir + "/scenes.json";
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the scene list";
        return false;
    }
    // Exceptions are turned off, so broken JSON comes back as a discarded value and is reported
    // like a wrong layout.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = path + ": expected {\"version\": 1, \"scenes\": [names]}";
        return false;
    }
    sceneList_.clear();
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            error = path + ": /scenes: every entry must be a scene name";
            return false;
        }
        sceneList_.push_back(s.get<std::string>());
    }
    return true;
}

int Engine::sceneIndex() const {
    auto it = std::find(sceneList_.begin(), sceneList_.end(), sceneName_);
    return it == sceneList_.end() ? -1 : int(it - sceneList_.begin());
}

// Only notes the request; EndFrame does the loading. A later request in the same frame replaces an
// earlier one.
void Engine::LoadScene(std::string_view name) {
    if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        log_.Error("unknown scene \"" + std::string(name) + "\"");
        return;
    }
    pendingScene_ = std::string(name);
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(sceneList_.size())) {
        log_.Error("no scene at position " + std::to_string(buildIndex) + " of the scene list");
        return;
    }
    pendingScene_ = sceneList_[size_t(buildIndex)];
}

void Engine::ReloadScene() {
    int i = sceneIndex();
    // Without a scene list sceneIndex gives -1, and the current scene is then requested by its own
    // name.
    if (i >= 0) LoadScene(i);
    else if (!sceneName_.empty()) pendingScene_ = sceneName_;
}

// Takes the scene down from its last root to its first. The subsystems hear of it before anything
// is destroyed, which lets physics forget its contacts without sending exit events.
void Engine::UnloadScene() {
    for (auto& s : subsystems_) s->SceneUnloading();
    inTeardown_ = true;
    // A copy, because an OnDestroy may create objects and so add to roots_ during the walk.
    std::vector<SceneObject*> roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(*it);
    inTeardown_ = false;
    // Coroutine frames may refer to scripts, so they go before the objects are freed.
    for (auto& t : tasks_) t->DestroyAll();
    tasks_.clear();
    invokes_.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    templates_.clear();
    objects_.clear();
    roots_.clear();
    for (auto* list : {&scripts_, &fixedScripts_, &updateScripts_, &lateScripts_, &guiScripts_}) list->clear();
    components_.clear();
    sceneName_.clear();
}

bool Engine::LoadSceneNow(std::string_view name, std::string& error) {
    // The name becomes part of a path, so this check keeps it inside the scenes folder; "../x" is
    // refused for its slash.
    if (!IsSafeFileName(name)) {
        error = "not a scene name: \"" + std::string(name.substr(0, name.find('\0'))) + "\"";
        return false;
    }
    std::string path = config_.contentDir + "/scenes/" + std::string(name) + ".json";
    // Without a scene list any well-formed name is accepted.
    if (!sceneList_.empty() && std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        error = "unknown scene \"" + std::string(name) + "\"";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the scene file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadSceneFromJson(ss.str(), path, error);
}

bool Engine::LoadSceneFromJson(const std::string& text, const std::string& fileName, std::string& error) {
    SceneBuild build;
    // The new scene is built completely before the old one is touched, so a file with errors
    // leaves the running scene as it is.
    if (!BuildScene(*this, text, fileName, build, error)) return false;
    if (store_->Dirty() && store_->Commit()) TraceCommit();
    UnloadScene();
    // Set after UnloadScene, which clears the name, and before the first Awake, which may ask for
    // it.
    sceneName_ = build.name;
    for (auto& t : build.templates) templates_.push_back(std::move(t));
    // Creations of the whole scene run before any scene start.
    for (auto& o : build.objects) objects_.push_back(std::move(o));
    // All trees are attached and listed as roots before one is activated, so an Awake can find
    // objects from later in the file.
    for (auto* r : build.roots) AwakenTree(r);
    for (auto* r : build.roots) roots_.push_back(r);
    ActivateTrees(build.roots);
    for (auto& s : subsystems_) s->SceneLoaded();
    return true;
}

// ---------------------------------------------------------------- program

bool IsSafeFileName(std::string_view name) {
    // 255 bytes is the usual limit for a file name on Linux.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    // Names that begin with a dot, hidden files on Unix, are refused as well.
    return name[0] != '.';
}

// Refuses control characters and spaces, then compares the start of the link exactly. Plain http
// does not pass, nor does a scheme in capitals.
bool IsAllowedLink(std::string_view url) {
    // Store pages built from the build settings, or plain https pages.
    auto starts = [url](std::string_view p) { return url.substr(0, p.size()) == p; };
    if (url.empty() || url.size() > 2048) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') return false;
    return starts("market://details?id=") || starts("market://search?q=pub:") || starts("https://");
}

bool Engine::CaptureScreen(const std::string& name, int factor) {
    // Captures go into the data directory's captures folder, under a plain file name.
    if (!IsSafeFileName(name)) {
        log_.Warning("capture refused: not a plain file name: " + name);
        return false;
    }
    // Without a data directory the captures go below the current directory.
    std::string dir = (config_.dataDir.empty() ? std::string(".") : config_.dataDir) + "/captures";
    ::mkdir(dir.c_str(), 0755);
    return CaptureTo(dir + "/" + name, factor);
}

bool Engine::CaptureTo(const std::string& path, int factor) {
    if (!capture_) {
        log_.Warning("no renderer to capture " + path);
        return false;
    }
    return capture_(path, factor < 1 ? 1 : factor);
}

void Engine::OpenURL(const std::string& url) {
    if (!IsAllowedLink(url)) {
        log_.Warning("link refused: " + url);
        return;
    }
    // Recorded before the headless check, so a run without a screen still shows which links would
    // have opened.
    openedLinks_.push_back(url);
    log_.Info("open link: " + url);
    if (config_.headless) return;
    // No shell: the link is one argument of xdg-open.
    const char* prog = "xdg-open";
    // The casts fit the signature of posix_spawnp, which does not change the strings.
    char* argv[] = {const_cast<char*>(prog), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) {
        log_.Warning("cannot start xdg-open for " + url);
        return;
    }
    int status = 0;
    // WNOHANG returns at once, so the frame does not wait for the started program.
    waitpid(pid, &status, WNOHANG);
}

}  // namespace rt
