// The runtime's frame: the clocks, the phases in order, the scripts' life, delayed calls and
// routines.
#include "engine/core/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Registry.h"
#include "engine/core/EngineDetail.h"
#include "engine/core/SceneFile.h"

namespace rt {

namespace {
// Frame times are floats: a call due at 1 s after fifty 0.02 s frames must not wait for a
// fifty-first because of rounding.
constexpr double kDueEpsilon = 1e-5;

struct SubsystemEntry {
    std::type_index type;
    const char* name;
    int order;
    SubsystemFactory make;
};
// Built on the first call, so a registration made during static initialization finds the table
// ready, whatever the order of the source files.
std::vector<SubsystemEntry>& SubsystemTable() {
    static std::vector<SubsystemEntry> t;
    return t;
}
// The table in the order of their hooks (equal orders in the order they registered).
std::vector<SubsystemEntry> SubsystemsInOrder() {
    // Sorts a copy. The table itself must keep the order of registration, because SubsystemSlot
    // returns positions in it.
    auto table = SubsystemTable();
    std::stable_sort(table.begin(), table.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return table;
}
}  // namespace

void RegisterSubsystem(std::type_index type, const char* name, int order, SubsystemFactory make) {
    SubsystemTable().push_back({type, name, order, std::move(make)});
}

// The position in registration order, which later registrations do not change; -1 for a type that
// was not registered.
int SubsystemSlot(std::type_index type) {
    const auto& table = SubsystemTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].type == type) return int(i);
    return -1;
}

std::vector<SubsystemInfo> RegisteredSubsystems() {
    std::vector<SubsystemInfo> out;
    for (auto& e : SubsystemsInOrder()) out.push_back({e.name, e.order});
    return out;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    log_.SetEcho(config_.echoLog, config_.echoFrom);
    if (!config_.logFile.empty())
        logFileOpen_ = config_.logKeep > 0 ? log_.OpenRunFile(config_.logFile, config_.logKeep, config_.logMaxBytes)
                                           : log_.OpenFile(config_.logFile);
    width_ = config_.width;
    height_ = config_.height;
    store_ = std::make_unique<Store>(config_.storePath, &log_);
    store_->SetClock([this] { return time_.realtime; });
    TellStoreTrouble();
    if (const char* trace = std::getenv("GAME_TRACE_COMMITS"); trace && *trace) commitTrace_ = std::fopen(trace, "w");
    // Sized before the first factory runs. A slot stays null until its subsystem is made, so a
    // factory can find only subsystems of a lower order, or of an equal order registered earlier.
    subsystemBySlot_.assign(SubsystemTable().size(), nullptr);
    for (auto& e : SubsystemsInOrder()) {
        auto s = e.make(*this);
        subsystemBySlot_[size_t(SubsystemSlot(e.type))] = s.get();
        subsystems_.push_back(std::move(s));
    }
    // At first each hook's list holds all subsystems; EachHooked thins it out after the hook's
    // first run.
    for (auto& list : hooked_)
        for (auto& s : subsystems_) list.push_back(s.get());
}

// Calls one hook on the subsystems in its list. The hook is a single bit and its position picks
// the list, so the value 8 means list 3. After the first run, subsystems whose unhooked_ holds the
// bit leave the list, and hooksPruned_ records that this need not be repeated.
template <class F> void Engine::EachHooked(Subsystem::Hook hook, F&& call) {
    auto& list = hooked_[std::countr_zero(unsigned(hook))];
    for (Subsystem* s : list) call(*s);
    if (hooksPruned_ & hook) return;
    hooksPruned_ |= hook;
    std::erase_if(list, [hook](const Subsystem* s) { return s->unhooked_ & hook; });
}

void Engine::SetSafeAreaInsets(const ScreenInsets& in) {
    // NaN, infinite and negative insets count as 0.
    auto clamp = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    insets_ = {clamp(in.left), clamp(in.right), clamp(in.top), clamp(in.bottom)};
}

Rect Engine::SafeArea() const {
    // Never more than the screen: a safe area of a pixel at least remains.
    float w = float(std::max(width_, 1)), h = float(std::max(height_, 1)), k = pixelRatio_;
    // Left and bottom are served first, and right and top get what remains less one pixel. With
    // width 100, ratio 1, left 80 and right 50, right shrinks to 19 and the area is 1 wide.
    float left = std::min(insets_.left * k, w - 1), bottom = std::min(insets_.bottom * k, h - 1);
    float right = std::min(insets_.right * k, w - 1 - left), top = std::min(insets_.top * k, h - 1 - bottom);
    return {left, bottom, w - left - right, h - bottom - top};
}

Engine::~Engine() {
    // The scene goes first, while the store and subsystems still exist. The trace file is closed
    // only after the last commit, which may write to it. The store is already gone if CloseStore
    // was called.
    UnloadScene();
    if (store_) CommitStore();
    if (commitTrace_) std::fclose(commitTrace_);
    subsystems_.clear();
}

// ---------------------------------------------------------------- the frame

void Engine::RunFrame(float realSeconds) {
    AdvanceClocks(realSeconds);
    ReadInput();            // 1. input
    StepPhysics();          // 2. fixed physics steps
    DispatchTaps();         // 3. taps on colliders
    StartPendingScripts();  // 4. scene starts, then per-frame steps
    RunUpdates();
    RunDelayedCalls();  // 5. delayed calls and routines
    ResumeRoutines();
    Animate();         //    animation clips advance
    RunLateUpdates();  // 6. late per-frame steps
    Draw();            // 7. 3D view, retained UI, GUI passes
    EndFrame();        // 8. removals, scene load, store commit
}

void Engine::AdvanceClocks(float realSeconds) {
    // Written as a negation so that NaN becomes 0 as well as negative times.
    if (!(realSeconds >= 0)) realSeconds = 0;
    // The cap applies to realtime too, so after a long stall both clocks run behind the wall
    // clock.
    realSeconds = std::min(realSeconds, Time::kMaxFrameSeconds);
    ++time_.frameCount;
    time_.unscaledDeltaTime = realSeconds;
    time_.realtime += double(realSeconds);
    // While covered_ is set the game clock stands still, but realtime, and with it notices and
    // real-time waits, goes on.
    time_.deltaTime = covered_ ? 0.0f : realSeconds * time_.timeScale;
    time_.time += double(time_.deltaTime);
}

void Engine::ReadInput() {
    EachHooked(Subsystem::kReadInput, [](Subsystem& s) { s.ReadInput(); });
}

// Runs as many fixed steps as the game time gathered so far allows and carries the rest over. With
// fixedDeltaTime 0.02, a deltaTime of 0.05 gives two steps and leaves 0.01 for the next frame.
// fixedDeltaTime must be above 0, since the loop ends only by taking it off.
void Engine::StepPhysics() {
    if (time_.timeScale <= 0 || covered_) return;
    physicsAccumulator_ += double(time_.deltaTime);
    // A small tolerance so that 0.02 s frames give exactly one step each.
    constexpr double kEpsilon = 1e-7;
    while (physicsAccumulator_ + kEpsilon >= double(time_.fixedDeltaTime)) {
        physicsAccumulator_ -= double(time_.fixedDeltaTime);
        time_.fixedTime += double(time_.fixedDeltaTime);
        time_.inFixedStep = true;
        // A script steps only after its scene start.
        ForEachActive(fixedScripts_, [](Script& s) { s.FixedUpdate(); });
        RunPhysicsRoutines();
        // Subsystems step last, so what scripts and routines changed in this step is already in
        // place.
        EachHooked(Subsystem::kPhysicsStep, [this](Subsystem& s) { s.PhysicsStep(time_.fixedDeltaTime); });
        time_.inFixedStep = false;
    }
    // The tolerance can let a step take slightly more than was there; the tiny debt is dropped.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
}

void Engine::DispatchTaps() {
    EachHooked(Subsystem::kDispatchTaps, [](Subsystem& s) { s.DispatchTaps(); });
}

void Engine::StartPendingScripts() {
    // Starts may show objects whose scripts then start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Script* s = startQueue_[i];
        if (!s) continue;
        // Cleared before the checks: a script found disabled or inactive leaves the queue without
        // starting, and its next enabling must be able to queue it again.
        s->startQueued_ = false;
        if (s->started_ || !s->enabled_ || !s->object()->activeInHierarchy_) continue;
        // Set before the call, so a script that switches itself off and on inside Start is not
        // queued a second time.
        s->started_ = true;
        s->Start();
    }
    startQueue_.clear();
}

void Engine::RunUpdates() {
    ForEachActive(updateScripts_, [](Script& s) { s.Update(); });
}

void Engine::RunDelayedCalls() {
    // Without this limit, an operation that invokes itself with delay 0 would keep the loop
    // running forever.
    uint64_t seqLimit = invokeSeq_;  // calls scheduled now wait for a later frame
    while (!invokes_.empty()) {
        // Copied and taken off the heap before the call, because the operation may use Invoke or
        // CancelInvoke and so change invokes_.
        Invocation top = invokes_.front();
        if (top.when > time_.time + kDueEpsilon || top.seq >= seqLimit) break;
        std::pop_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
        invokes_.pop_back();
        // The generation moves on with CancelInvoke, so a call scheduled before it no longer
        // matches.
        if (top.generation != top.script->invokeGeneration_) continue;
        top.op->call(*top.script, Arg{});
    }
}

void Engine::ResumeRoutines() {
    // Routines started during the loop lie beyond n and are not visited. They may make the vector
    // grow, but each Task is held by pointer, so the reference t stays valid.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        Task& t = *tasks_[i];
        // The frame stamp makes a wait last at least until the next frame: a routine that began
        // waiting in frame 10 is looked at again from frame 11.
        if (t.finished || t.stopped || t.frame >= time_.frameCount) continue;
        bool due = false;
        // Waits for a physics step fall to the default case; RunPhysicsRoutines resumes those.
        switch (t.wait) {
            case WaitKind::GameSeconds: due = time_.time + kDueEpsilon >= t.deadline; break;
            case WaitKind::RealSeconds: due = time_.realtime + kDueEpsilon >= t.deadline; break;
            case WaitKind::NextFrame: due = true; break;
            default: break;
        }
        if (due) Drive(t);
    }
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->finished; });
}

// Unlike ResumeRoutines this does not look at the frame stamp, so a routine that waits for physics
// steps in a loop resumes in each of several steps of one frame.
void Engine::RunPhysicsRoutines() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        Task& t = *tasks_[i];
        if (!t.finished && !t.stopped && t.wait == WaitKind::PhysicsStep) Drive(t);
    }
}

void Engine::Animate() {
    EachHooked(Subsystem::kAnimate, [](Subsystem& s) { s.Animate(); });
}

void Engine::RunLateUpdates() {
    ForEachActive(lateScripts_, [](Script& s) { s.LateUpdate(); });
}

void Engine::Draw() {
    // The scripts' OnGUI runs between the two hooks, so subsystems can prepare for it in BeginGui
    // and have its results by Draw.
    EachHooked(Subsystem::kBeginGui, [](Subsystem& s) { s.BeginGui(); });
    ForEachActive(guiScripts_, [](Script& s) { s.OnGUI(); });
    EachHooked(Subsystem::kDraw, [](Subsystem& s) { s.Draw(); });
}

void Engine::EndFrame() {
    EachHooked(Subsystem::kEndFrame, [](Subsystem& s) { s.EndFrame(); });
    // Removals after a delay whose time has come.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].when <= time_.time + kDueEpsilon) {
            destroyQueue_.push_back(delayedDestroys_[i].obj);
            // The next entry moves into place i, so i must not advance.
            delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Removals take effect.
    if (!destroyQueue_.empty()) {
        // The size is read anew each time, so an object queued while others are being destroyed
        // goes in the same pass.
        for (size_t i = 0; i < destroyQueue_.size(); ++i) DestroyNow(destroyQueue_[i]);
        destroyQueue_.clear();
        PurgeDestroyed();
    }
    // A requested scene load.
    if (!pendingScene_.empty()) {
        // Emptied before the load, so a scene requested while this one comes up is kept for the
        // end of the next frame.
        std::string name = std::exchange(pendingScene_, {});
        std::string err;
        if (!LoadSceneNow(name, err)) log_.Error(err);
    }
    // Last, so that a commit includes what the removals and the scene load wrote.
    if (store_->CommitDue()) CommitStore();
}

// No frame may run after this, as EndFrame needs the store; the destructor copes with its absence.
void Engine::CloseStore() {
    CommitStore();
    store_.reset();
}

void Engine::CommitStore() {
    // Only a commit that succeeded is traced. Trouble is looked for in either case.
    if (store_->Dirty() && store_->Commit()) TraceCommit();
    TellStoreTrouble();
}

namespace {
// What the game declares once for every engine (its texts and keys), kept process-wide.
template <class T> T& Declared() {
    // One value per type T, default-made until the game declares its own.
    static T value;
    return value;
}
Engine::StoreNotices& DeclaredStoreNotices() { return Declared<Engine::StoreNotices>(); }
Engine::VibrationSetting& DeclaredVibrationSetting() { return Declared<Engine::VibrationSetting>(); }
}  // namespace

bool Engine::DeclareStoreNotices(StoreNotices notices) {
    DeclaredStoreNotices() = notices;
    return true;
}

Engine::StoreNotices Engine::storeNotices() { return DeclaredStoreNotices(); }

bool Engine::DeclareVibrationSetting(VibrationSetting setting) {
    DeclaredVibrationSetting() = setting;
    return true;
}

bool Engine::vibrationAllowed() const {
    const VibrationSetting& s = DeclaredVibrationSetting();
    // A key never written is not off.
    return !s.key || store_->GetInt(s.key, s.off + 1) != s.off;
}

void Engine::Vibrate(float seconds) {
    if (seconds <= 0 || !vibrationAllowed()) return;
    // Counted even when no vibrate_ callback is set; refused calls leave the count and the last
    // length alone.
    ++vibrations_;
    lastVibrationSeconds_ = seconds;
    if (vibrate_) vibrate_(seconds);
}

void Engine::TellStoreTrouble() {
    if (!store_->TakeNotice()) return;
    const StoreNotices& said = DeclaredStoreNotices();
    const char* text = store_->SetAsidePath().empty() ? said.trouble : said.setAside;
    if (text) ShowNotice(text, kNoticeSeconds);
}

void Engine::ShowNotice(std::string text, float seconds) {
    notice_ = std::move(text);
    // Measured in realtime, so a notice also runs out while the game clock is stopped. A new
    // notice replaces the one showing.
    noticeUntil_ = time_.realtime + double(seconds);
}

const std::string& Engine::notice() const {
    // The result is a reference, so the empty text must outlive the call.
    static const std::string kNone;
    return time_.realtime < noticeUntil_ ? notice_ : kNone;
}

void Engine::TraceCommit() {
    // For the kill test: every committed state of the store, one JSON line each.
    if (!commitTrace_) return;
    std::string line = DumpStore(*store_, -1) + "\n";
    std::fwrite(line.data(), 1, line.size(), commitTrace_);
    // Flushed line by line, so a killed process does not take traced commits with it.
    std::fflush(commitTrace_);
}

// ---------------------------------------------------------------- scripts

void Engine::AddScript(Script* s) {
    s->clock_ = &time_;
    scripts_.push_back(s);
    // A script enters only the lists of the steps its class declares, so the per-frame passes do
    // not visit scripts with nothing to do there.
    unsigned hooks = s->Class().hooks();
    if (hooks & kHookFixedUpdate) fixedScripts_.push_back(s);
    if (hooks & kHookUpdate) updateScripts_.push_back(s);
    if (hooks & kHookLateUpdate) lateScripts_.push_back(s);
    if (hooks & kHookGui) guiScripts_.push_back(s);
}

// Start runs once in a script's life: a started script is not queued again by later enabling, and
// startQueued_ keeps a waiting one from being listed twice.
void Engine::QueueStart(Script* s) {
    if (s->started_ || s->startQueued_) return;
    s->startQueued_ = true;
    startQueue_.push_back(s);
}

void Engine::ComponentAttached(Component* c) {
    components_.push_back(c);
    Script* s = AsScript(c);
    if (s) AddScript(s);
    c->OnAttach();
    // On an inactive object the script is only listed and attached; its Awake waits until
    // ObjectActivated reports the object active.
    if (c->object()->activeInHierarchy_) {
        c->OnActiveChanged(true);
        if (s && !s->awakened_) {
            s->awakened_ = true;
            s->Awake();
            // Awake may have disabled the script or hidden its object, so both are read again.
            if (s->enabled_ && s->object()->activeInHierarchy_) {
                s->onEnableCalled_ = true;
                s->OnEnable();
                QueueStart(s);
            }
        }
    }
}

void Engine::ObjectActivated(SceneObject* o, bool active) {
    if (inTeardown_) return;
    // Scripts may add components from their callbacks. Those lie beyond n and are brought up by
    // ComponentAttached, and indexing still works if the vector has moved.
    size_t n = o->components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = o->components_[i].get();
        c->OnActiveChanged(active);
        Script* s = AsScript(c);
        if (!s) continue;
        if (active) {
            if (!s->awakened_) {
                s->awakened_ = true;
                s->Awake();
            }
            // If Awake itself switched the script off and on, ScriptEnabled has already called
            // OnEnable; the flag prevents a second call.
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
            // Hiding the object ends the script's routines, while disabling the script alone, in
            // ScriptEnabled, leaves them running. Delayed calls are not cancelled in either place.
            StopAllRoutines(s);
        }
    }
}

void Engine::ScriptEnabled(Script* s, bool enabled) {
    // Nothing is lost by returning here: when the object becomes active, ObjectActivated reads
    // enabled_ and makes the call then.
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

// Lists and attaches only; Awake comes later from ActivateTrees, when the whole tree is known to
// the engine. OnAttach must not add components or children to this object, as the loops walk those
// vectors directly.
void Engine::AwakenTree(SceneObject* o) {
    // Creation of every script of an adopted tree, parents before children.
    o->live_ = true;
    for (auto& c : o->components_) {
        components_.push_back(c.get());
        if (Script* s = AsScript(c.get())) AddScript(s);
        c->OnAttach();
    }
    for (auto* ch : o->children_) AwakenTree(ch);
}

void Engine::SetLive(SceneObject* root) {
    AwakenTree(root);
    // Listed before activation, so the root is already among roots_ when the scripts' Awake runs.
    if (!root->parent_) roots_.push_back(root);
    ActivateTrees({root});
}

void Engine::ActivateTrees(const std::vector<SceneObject*>& roots) {
    // Every object knows whether it is active before any creation runs, so scripts can find
    // objects by name while the scene comes up, whatever their order in the file.
    std::vector<SceneObject*> order;
    // Pushed in reverse so that they come off the stack in order. Children are pushed the same
    // way, which visits a parent before its children and finishes one root's tree before the next;
    // a parent's state is therefore settled when a child reads it.
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
        o->activeInHierarchy_ = parentActive && o->activeSelf_;
        if (o->activeInHierarchy_) order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    // An earlier script's Awake may have destroyed or hidden an object in the list, so each is
    // checked again.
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
    if (!(delay >= 0)) delay = 0;
    // Invoked at time 3 with delay 1, the call is due at 4. The sequence number marks calls made
    // during RunDelayedCalls, and the generation ties the call to the script's last CancelInvoke.
    invokes_.push_back({time_.time + double(delay), invokeSeq_++, s, op, s->invokeGeneration_});
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
}

void Engine::CancelInvoke(Script* s) {
    ++s->invokeGeneration_;
    std::erase_if(invokes_, [s](const Invocation& i) { return i.script == s; });
    // Erasing from the middle breaks the heap order that RunDelayedCalls relies on, so the heap is
    // rebuilt.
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
    // From here the task owns the coroutine and has to destroy it.
    t->stack.push_back(r.Release());
    Task* raw = t.get();
    tasks_.push_back(std::move(t));
    // The routine runs up to its first wait before StartRoutine returns.
    Drive(*raw);
}

// Runs a task until it waits, ends or is stopped. The stack holds nested routines with the
// innermost last: when A waits for B it becomes A, B; when B ends it is popped and A resumes in
// the same frame.
void Engine::Drive(Task& t) {
    // A running routine may start another, which nests Drive, so the outer task is remembered and
    // put back at the end.
    Task* outer = runningTask_;
    runningTask_ = &t;
    t.running = true;
    while (!t.stack.empty() && !t.stopped) {
        Routine::Handle h = t.stack.back();
        h.promise().wait = WaitKind::None;
        h.resume();
        if (t.stopped) break;
        if (h.done()) {
            h.destroy();
            t.stack.pop_back();
            continue;  // the caller goes on at once
        }
        auto& p = h.promise();
        if (p.wait == WaitKind::Child) {
            // The handle moves to the stack and leaves the promise empty, so the child has one
            // owner.
            t.stack.push_back(std::exchange(p.child, {}));
            continue;
        }
        t.wait = p.wait;
        t.frame = time_.frameCount;
        if (p.wait == WaitKind::GameSeconds)
            t.deadline = time_.time + p.seconds;
        else if (p.wait == WaitKind::RealSeconds)
            t.deadline = time_.realtime + p.seconds;
        break;
    }
    runningTask_ = outer;
    t.running = false;
    if (t.stopped || t.stack.empty()) {
        // A routine that was stopped while it ran is destroyed once it is off the stack.
        t.DestroyAll();
    }
}

void Engine::StopAllRoutines(Script* s) {
    for (auto& t : tasks_) {
        if (t->owner != s || t->finished) continue;
        t->stopped = true;
        // A coroutine cannot be destroyed while it is executing; for a running task the mark is
        // enough, and Drive destroys it once control returns there.
        if (!t->running) t->DestroyAll();
    }
}

size_t Engine::runningRoutines() const {
    size_t n = 0;
    for (auto& t : tasks_) n += !t->finished && !t->stopped;
    return n;
}

}  // namespace rt
