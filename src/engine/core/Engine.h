#pragma once
// The runtime: scene objects and their scripts, the frame, time, delayed calls, routines,
// scene loading and the services the scripts use.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/base/Log.h"
#include "engine/core/Object.h"
#include "engine/base/Random.h"
#include "engine/core/Routine.h"
#include "engine/store/Store.h"
#include "engine/base/Time.h"

namespace rt {

class Engine;
class Camera;
struct OpInfo;

// A plain file name: not empty, no path separators or NUL, not starting with a dot.
bool IsSafeFileName(std::string_view name);
// Links the game may open: https pages, and links that begin with a prefix the game declared
// (its store pages, say). A link is at most 2048 bytes, with no spaces or control characters.
bool IsAllowedLink(std::string_view url);
// Declares link prefixes beside https, for every later check; the game declares its own once,
// beside the code that makes such links. Returns true (for use in a static initialiser).
bool DeclareLinkPrefixes(std::span<const char* const> prefixes);

// A service of the engine (physics, input, audio, drawing...). Each frame the engine calls its
// hooks at fixed points of the frame; see Engine::RunFrame.
class Subsystem {
public:
    explicit Subsystem(Engine& e) : engine_(e) {}
    virtual ~Subsystem() = default;
    Engine& engine() const { return engine_; }
    // A per-frame hook a subsystem leaves as it is here does nothing: it says so when first
    // called, and the engine calls it no more.
    virtual void ReadInput() { Unhook(kReadInput); }                  // 1. input
    virtual void PhysicsStep(float /*dt*/) { Unhook(kPhysicsStep); }  // 2. after the scripts' physics steps
    virtual void DispatchTaps() { Unhook(kDispatchTaps); }            // 3. taps
    virtual void Animate() { Unhook(kAnimate); }                      // 5. after delayed calls and routines
    virtual void BeginGui() { Unhook(kBeginGui); }                    // 7. before the GUI passes
    virtual void Draw() { Unhook(kDraw); }                            // 7. after the GUI passes
    virtual void EndFrame() { Unhook(kEndFrame); }                    // 8. end of frame
    virtual void SceneUnloading() {}                                  // before the old scene's objects go
    virtual void SceneLoaded() {}                                     // after a new scene's creations ran

private:
    enum Hook : uint8_t {
        kReadInput = 1,
        kPhysicsStep = 2,
        kDispatchTaps = 4,
        kAnimate = 8,
        kBeginGui = 16,
        kDraw = 32,
        kEndFrame = 64
    };
    static constexpr int kHooks = 7;
    void Unhook(Hook h) { unhooked_ |= h; }
    Engine& engine_;
    uint8_t unhooked_ = 0;
    friend class Engine;
};

// Registers a subsystem type; `order` fixes the order of hooks between subsystems.
using SubsystemFactory = std::function<std::unique_ptr<Subsystem>(Engine&)>;
void RegisterSubsystem(std::type_index type, const char* name, int order, SubsystemFactory make);

// A registered subsystem type's place in the registration table, or -1 for a type never
// registered; an engine holds its subsystems by that place, so Get<T>() hashes nothing.
int SubsystemSlot(std::type_index type);

// The registered subsystems, in the order an engine runs their hooks.
struct SubsystemInfo {
    std::string name;
    int order = 0;
};
std::vector<SubsystemInfo> RegisteredSubsystems();

#define RT_SUBSYSTEM(Type, Order)                                                                                      \
    [[maybe_unused]] static const bool rtSubsystem_##Type = [] {                                                       \
        ::rt::RegisterSubsystem(typeid(Type), #Type, Order,                                                            \
                                [](::rt::Engine& e) { return std::make_unique<Type>(e); });                            \
        return true;                                                                                                   \
    }()

// What a notch, rounded corners or a home bar take from each edge of a screen.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

struct EngineConfig {
    std::string storePath;   // empty: the store lives in memory only
    std::string contentDir;  // scenes.json, scenes/, pictures/, sounds/, fonts/ (the program finds it)
    std::string dataDir;     // where screen captures go (relative names)
    bool headless = true;
    int width = 960;
    int height = 540;
    uint64_t seed = 12345;
    bool echoLog = false;                // the log on stderr too...
    LogLevel echoFrom = LogLevel::Info;  // ...from this level up
    // The debug log's file, opened before the store so that what the store says reaches it.
    // logKeep > 0: a run's log with the logs of that many earlier runs beside it, each at most
    // logMaxBytes (see Log::OpenRunFile); 0: the file as named, from its start.
    std::string logFile;
    int logKeep = 0;
    size_t logMaxBytes = 0;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Store& store() { return *store_; }
    // Commits and closes the store ahead of the engine's end, for a process that ends without
    // taking the engine down: nothing but the destructor may use the engine after it.
    void CloseStore();
    Log& log() { return log_; }
    // False when config().logFile was given and could not be opened.
    bool logFileOpen() const { return logFileOpen_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    // The screen's safe area insets, in density-independent units (CSS pixels, points), as the
    // host tells them; SafeArea is the rest of the screen in pixels (origin bottom left), the
    // rectangle every control keeps to.
    const ScreenInsets& safeAreaInsets() const { return insets_; }
    void SetSafeAreaInsets(const ScreenInsets& insets);
    Rect SafeArea() const;
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    // Screen pixels per density-independent unit: one unit is a CSS pixel in a browser and a
    // point on a high-DPI desktop (a phone's page is often at 3). 1 headless, and where the
    // screen is measured in points already. A ratio below a tenth is taken as 1.
    float pixelRatio() const { return pixelRatio_; }
    void SetPixelRatio(float ratio) { pixelRatio_ = ratio >= 0.1f ? ratio : 1.0f; }
    bool headless() const { return config_.headless; }

    template <class T> T* Get() const {
        // The type's place, found once per program (types register before main): 1 + the
        // slot, 0 while not looked up yet.
        static std::atomic<int> place{0};
        int at = place.load(std::memory_order_relaxed);
        if (at == 0) {
            at = 1 + SubsystemSlot(typeid(T));
            place.store(at, std::memory_order_relaxed);
        }
        return at > 0 && size_t(at) <= subsystemBySlot_.size() ? static_cast<T*>(subsystemBySlot_[size_t(at - 1)])
                                                               : nullptr;
    }

    // --- the frame ---
    // Runs one frame of `realSeconds` real time (capped at Time::kMaxFrameSeconds).
    void RunFrame(float realSeconds);
    void RunFrames(int count, float realSeconds) {
        for (int i = 0; i < count; ++i) RunFrame(realSeconds);
    }
    void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
    float timeScale() const { return time_.timeScale; }
    // A full-screen overlay of the phone (an advert) covers the game: while it does, no game
    // time passes and no input reaches the game, as when a phone's game loses the focus. Real
    // time goes on. The time scale is left as the game set it.
    void SetCovered(bool covered) { covered_ = covered; }
    bool covered() const { return covered_; }

    // --- scenes ---
    // The build's scene list (content/scenes.json), in order.
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    bool LoadSceneList(std::string& error);
    // Loads at the end of the current frame. An unknown name is logged and ignored.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    void ReloadScene();
    // Loads now (between frames): for the program's start and for tests. A scene's compiled
    // form (content/compiled/NAME.scene, made by the build) is taken when it matches the JSON.
    bool LoadSceneNow(std::string_view name, std::string& error);
    bool LoadSceneFromJson(std::string_view text, const std::string& fileName, std::string& error,
                           std::string_view compiled = {});
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const;
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // The scene a LoadScene call of this frame asked for (empty when none).
    const std::string& pendingSceneName() const { return pendingScene_; }
    void UnloadScene();

    // --- objects ---
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies a template (or any object) with all its components, named with "(Clone)".
    SceneObject* Instantiate(const SceneObject* original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Removes the object at the end of this frame, or after `delay` seconds of game time.
    void Destroy(SceneObject* obj, float delay = 0);
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // The next object on the list of moved objects (SceneObject::WatchPlace), taken off it, or
    // nullptr when the list is empty.
    SceneObject* TakeMoved();
    // Counts the changes of objects' parents: a watcher of places walks every watched object
    // again when it changes.
    unsigned hierarchyVersion() const { return hierarchyVersion_; }
    SceneObject* FindTemplate(std::string_view name) const;

    // Active objects only; the name may also be a path ("Canvas/Panel").
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // Any object, active or not, by its full path from the scene root.
    SceneObject* FindByPath(std::string_view path) const;
    template <class T> T* FindObjectOfType() const {
        for (Component* c : components_)
            if (c && c->object()->activeInHierarchy())
                if (auto p = dynamic_cast<T*>(c)) return p;
        return nullptr;
    }
    // Visits every live component of a type, active or not, without allocating.
    template <class T, class F> void ForEachComponentOfType(F&& f) const {
        for (Component* c : components_)
            if (c)
                if (auto p = dynamic_cast<T*>(c)) f(*p);
    }
    // The live cameras, in the order they joined the scene (Camera::main's candidates).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && (includeInactive || c->object()->activeInHierarchy()))
                if (auto p = dynamic_cast<T*>(c)) out.push_back(p);
        return out;
    }

    // --- delayed calls and routines ---
    void Invoke(Script* s, std::string_view op, float delay);
    void CancelInvoke(Script* s);
    bool IsInvoking(const Script* s) const;
    size_t pendingInvokes() const { return invokes_.size(); }
    void StartRoutine(Script* s, Routine r);
    void StopAllRoutines(Script* s);
    size_t runningRoutines() const;

    // --- program ---
    // Commits pending store writes now (scene loads and quit do it anyway; the frame's end
    // does it when the store says a commit is due).
    void CommitStore();
    // A line for the player over everything on the screen, for `seconds` of real time (the GUI
    // draws it); a new one replaces the last.
    void ShowNotice(std::string text, float seconds);
    // The notice showing now, or an empty text.
    const std::string& notice() const;
    // What the player is told when saving stops, or when a damaged store was set aside: the
    // game's own words (none until it declares them: then nothing is shown).
    struct StoreNotices {
        const char* trouble = nullptr;
        const char* setAside = nullptr;
    };
    static bool DeclareStoreNotices(StoreNotices notices);  // true, for a static initialiser
    static StoreNotices storeNotices();
    static constexpr float kNoticeSeconds = 6.0f;
    // Play is under way and the phone's screen should stay on while the game time runs (a
    // level sets it; every scene load clears it).
    void KeepScreenOn(bool on) { keepScreenOn_ = on; }
    bool screenKeptOn() const { return keepScreenOn_ && time_.timeScale > 0 && !covered_; }
    // A short buzz of the phone (or the gamepad) for `seconds`, at a crash or a find, unless the
    // player turned it off: the game declares the stored setting that does, and its value for
    // off. The host's handler buzzes (the page's vibration, a gamepad's rumble); without one
    // nothing does. vibrations() counts the buzzes asked for and allowed, handler or not.
    struct VibrationSetting {
        const char* key = nullptr;
        int off = 0;
    };
    static bool DeclareVibrationSetting(VibrationSetting setting);  // true, for a static initialiser
    bool vibrationAllowed() const;
    void Vibrate(float seconds);
    void SetVibrationHandler(std::function<void(float)> h) { vibrate_ = std::move(h); }
    long vibrations() const { return vibrations_; }
    float lastVibrationSeconds() const { return lastVibrationSeconds_; }
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Opens an external link: with a window, through xdg-open (no shell); always logged.
    // False when the link cannot open: refused, no program to start, or a phone store's link
    // on a machine that has no store. A link handler, when set, opens it instead (tests).
    bool OpenURL(const std::string& url);
    void SetLinkHandler(std::function<bool(const std::string&)> h) { link_ = std::move(h); }
    const std::vector<std::string>& openedLinks() const { return openedLinks_; }
    // Writes the last drawn frame as a PNG at `factor` times the screen size into the data
    // directory's "captures" folder; only plain file names are taken. The folder is opened
    // without following a link and the file made new inside it; a file that could not be
    // written whole is removed (its name free for another try) and the log says why.
    bool CaptureScreen(const std::string& name, int factor = 1);
    // The same to a path the program's user chose (the command line's --capture), made new.
    bool CaptureTo(const std::string& path, int factor = 1);
    // The renderer gives the frame's PNG bytes.
    void SetCaptureHandler(std::function<bool(std::string&, int)> h) { capture_ = std::move(h); }

    // --- called by scene objects ---
    void ObjectActivated(SceneObject* o, bool active);
    void ComponentAttached(Component* c);
    void ScriptEnabled(Script* s, bool enabled);
    bool IsLive(const SceneObject* o) const { return o && o->live_; }
    void SetLive(SceneObject* o);  // adopts an object tree built by the scene loader

    // Phases the subsystems call back into.
    void RunPhysicsRoutines();
    template <class F> void ForEachActiveScript(F&& f) { ForEachActive(scripts_, f); }

private:
    struct Invocation {
        double when;
        uint64_t seq;
        Script* script;
        const OpInfo* op;
        unsigned generation;
    };
    struct Task;
    struct PendingDestroy {
        double when;
        SceneObject* obj;
    };

    // The steps of one frame, in order.
    void AdvanceClocks(float realSeconds);
    void ReadInput();
    void StepPhysics();
    void DispatchTaps();
    void StartPendingScripts();
    void RunUpdates();
    void RunDelayedCalls();
    void ResumeRoutines();
    void Animate();
    void RunLateUpdates();
    void Draw();
    void EndFrame();

    template <class F> static void ForEachActive(const std::vector<Script*>& list, F&& f) {
        // Scripts added during a pass wait for the next one.
        size_t n = list.size();
        // Thousands of scripts and their objects do not stay in the cache: each script is asked
        // for a few steps ahead, and its object (what the checks and most steps read) a few
        // steps after that.
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < n; ++i) {
            if (i + 2 * kAhead < n) __builtin_prefetch(list[i + 2 * kAhead]);
            if (i + kAhead < n)
                if (const Script* next = list[i + kAhead]) {
                    __builtin_prefetch(next->object());
                }
            Script* s = list[i];
            if (s && s->enabled_ && s->started_ && s->object()->activeInHierarchy_) f(*s);
        }
    }
    void AddScript(Script* s);
    void Drive(Task& t);
    void TraceCommit();
    void TellStoreTrouble();
    void DestroyNow(SceneObject* o);
    void PurgeDestroyed();
    SceneObject* CloneTree(const SceneObject* src, SceneObject* parent, std::unordered_map<const void*, void*>& map);
    void AwakenTree(SceneObject* o);
    void ActivateTrees(const std::vector<SceneObject*>& roots);
    void QueueStart(Script* s);

    EngineConfig config_;
    Log log_;
    bool logFileOpen_ = true;
    std::unique_ptr<Store> store_;
    std::string notice_;
    double noticeUntil_ = 0;  // real time
    ScreenInsets insets_;
    Time time_;
    Random random_;
    int width_ = 960, height_ = 540;
    float pixelRatio_ = 1.0f;

    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Subsystem*> subsystemBySlot_;  // by SubsystemSlot (nullptr: none of that type)
    // Each per-frame hook's subsystems in their order, less those that said after the hook's
    // first call that it does nothing for them.
    std::vector<Subsystem*> hooked_[Subsystem::kHooks];
    uint8_t hooksPruned_ = 0;
    template <class F> void EachHooked(Subsystem::Hook hook, F&& call);

    SceneObject* moved_ = nullptr;  // the list of moved objects (outlives the objects)
    unsigned hierarchyVersion_ = 0;
    std::vector<std::unique_ptr<SceneObject>> objects_;    // every live object
    std::vector<std::unique_ptr<SceneObject>> templates_;  // scene templates (never live)
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // live components, in creation order
    std::vector<Camera*> cameras_;        // the cameras among them, in the same order
    std::vector<Script*> scripts_;        // live scripts, in creation order
    // Live scripts whose class has a physics step, per-frame step, late step or GUI pass.
    std::vector<Script*> fixedScripts_, updateScripts_, lateScripts_, guiScripts_;
    std::vector<Script*> startQueue_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<PendingDestroy> delayedDestroys_;

    std::vector<Invocation> invokes_;  // a min-heap on (when, seq)
    uint64_t invokeSeq_ = 0;
    std::vector<std::unique_ptr<Task>> tasks_;
    Task* runningTask_ = nullptr;

    std::vector<std::string> sceneList_;
    std::string sceneName_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    bool covered_ = false;
    bool keepScreenOn_ = false;
    std::vector<std::string> openedLinks_;
    std::function<bool(std::string&, int)> capture_;
    bool CaptureInto(int dirFd, const std::string& name, const std::string& shown, int factor);
    std::function<bool(const std::string&)> link_;
    std::function<void(float)> vibrate_;
    long vibrations_ = 0;
    float lastVibrationSeconds_ = 0;
    double physicsAccumulator_ = 0;
    bool inTeardown_ = false;
    FILE* commitTrace_ = nullptr;  // GAME_TRACE_COMMITS: each committed state, for the kill test
    friend class SceneObject;
    friend class Camera;
};

}  // namespace rt
