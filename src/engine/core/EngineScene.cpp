// The scene side of the runtime: creating, copying, finding and removing objects, loading
// scenes from the build's list, and the program's outside services (captures, links).
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/base/Files.h"
#include "engine/core/Camera.h"
#include "engine/core/Registry.h"
#include "engine/core/EngineDetail.h"
#include "engine/core/SceneFile.h"

// Builds, copies, searches and tears down the tree of scene objects, swaps one scene for another,
// and handles captures and links. objects_ owns the live objects, while roots_, the script lists,
// the delayed calls and the routines hold plain pointers into them. Removal therefore takes two
// steps: DestroyNow runs the hooks and unlinks an object, and PurgeDestroyed later clears the
// pointers and frees the memory. A scene is first built apart from the open one, which is unloaded
// after the build succeeds. LoadScene merely notes a name in pendingScene_, while LoadSceneNow
// does the work at once.
extern char** environ;

namespace rt {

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
    // The object must hang in its place before this call, as its active state follows from the
    // parent's; a root counts as having an active parent.
    raw->RefreshActive(parent ? parent->activeInHierarchy_ : true);
    return raw;
}

// Copies src and its subtree, parent before children, and notes each original and its copy in map
// for the reference pass in Instantiate. The copies are owned by objects_ at once but are not live
// yet, and a copy without a parent is not put in roots_ here; Instantiate finishes the job with
// SetLive.
SceneObject* Engine::CloneTree(const SceneObject* src, SceneObject* parent,
                               std::unordered_map<const void*, void*>& map) {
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
        if (!copy) {
            // A component that cannot be copied is left out of the map too, so references to it in
            // the copied tree go on pointing at the original.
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
// Redirects references by looking up the old address in the clone map. What is not in the map
// keeps its value: a null stays null, and a reference to something outside the copied tree is
// shared with the original.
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

// Works in three passes: copy the whole tree, redirect its references, then make it live. The
// references have to wait for the full map, because a component may point at a sibling or child
// that is copied after it.
SceneObject* Engine::Instantiate(const SceneObject* original, SceneObject* parent) {
    if (!original) return nullptr;
    std::unordered_map<const void*, void*> map;
    SceneObject* copy = CloneTree(original, parent, map);
    copy->SetName(original->name_ + "(Clone)");
    // References that point inside the copied tree now point at the copies.
    RemapVisitor remap(map);
    std::vector<SceneObject*> stack{copy};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) {
            for (auto& f : c->Class().fields())
                if (f.refs) f.refs(*c, remap);
            // Runs once this component's own references are redirected; components further down
            // the stack may still point at the originals at this moment.
            c->OnFieldsLoaded();
        }
        for (auto* ch : o->children_) stack.push_back(ch);
    }
    SetLive(copy);
    return copy;
}

// The place is set after the copy has gone live, so code that runs within SetLive still sees the
// position and rotation taken from the original.
SceneObject* Engine::Instantiate(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* o = Instantiate(original, parent);
    if (o) {
        o->SetPosition(position);
        o->SetRotation(rotation);
    }
    return o;
}

// Queues the removal and leaves the object whole for now. Null, destroyed and non-live objects,
// templates among them, are ignored. With a delay of 2 at game time 12.5 the object falls due at
// 14.5; a zero or negative delay puts it straight on destroyQueue_. Queueing an object twice does
// no harm, since DestroyNow returns early the second time.
void Engine::Destroy(SceneObject* obj, float delay) {
    if (!obj || obj->destroyed_ || !obj->live_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({time_.time + double(delay), obj});
        return;
    }
    destroyQueue_.push_back(obj);
}

void Engine::DestroyNow(SceneObject* o) {
    // The loop below ends because each call detaches the child from children_; the last child goes
    // first.
    if (o->destroyed_) return;
    // Children first, so each object's scripts can still see their parent.
    while (!o->children_.empty()) DestroyNow(o->children_.back());
    // Set before the hooks run, so a Destroy of this same object from OnDisable or OnDestroy is
    // ignored.
    o->destroyed_ = true;
    o->ForgetWorld();  // it leaves its parent's children, so their changes would no longer reach it
    for (auto& c : o->components_) {
        // The hooks are paired: OnDisable runs if OnEnable had been called, with the flag cleared
        // first so it cannot run twice, and OnDestroy runs if the script had been awakened.
        if (Script* s = AsScript(c.get())) {
            if (s->onEnableCalled_) {
                s->onEnableCalled_ = false;
                s->OnDisable();
            }
            if (s->awakened_) s->OnDestroy();
        }
        c->OnDetach();
    }
    if (o->parent_)
        o->parent_->DetachChild(o);
    else if (!inTeardown_)
        roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
    // The object itself goes in PurgeDestroyed, with everything that still points at it.
}

// Drops what points at destroyed objects, then the objects themselves. objects_ must come last:
// the tests before it read destroyed_ through each script or component, which would be freed
// memory if the objects went first.
void Engine::PurgeDestroyed() {
    auto gone = [](const Script* s) { return !s || s->object()->destroyed_; };
    for (auto* list : {&scripts_, &fixedScripts_, &updateScripts_, &lateScripts_, &guiScripts_})
        std::erase_if(*list, gone);
    std::erase_if(startQueue_, gone);
    std::erase_if(components_, [](const Component* c) { return !c || c->object()->destroyed_; });
    std::erase_if(cameras_, [](const Component* c) { return c->object()->destroyed_; });
    // Erasing from the middle breaks the heap order, so the heap is rebuilt, though just when
    // something was removed.
    if (std::erase_if(invokes_, [](const Invocation& i) { return i.script->object()->destroyed_; }) > 0)
        std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater<Invocation, Invocation>);
    // A routine that is on the call stack is passed over, as a coroutine's frame may not be
    // destroyed while it executes.
    for (auto& t : tasks_)
        if (t->owner && t->owner->object()->destroyed_ && !t->running) t->DestroyAll();
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->finished && !t->running; });
    std::erase_if(delayedDestroys_, [](const PendingDestroy& d) { return d.obj->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& p) { return p->destroyed_; });
}

namespace {
// Searches depth first, so a match deep under the first root wins over a later root of the same
// name. With activeOnly an inactive object is skipped together with its subtree.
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

SceneObject* Engine::Find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // The active test follows the path search, so it applies to the first object found at that
        // path.
        SceneObject* o = FindByPath(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    return FindIn(roots_, name, true);
}

SceneObject* Engine::FindByPath(std::string_view path) const {
    // For "Canvas/Panel" first is "Canvas" and FindChild gets "Panel". Without a slash the whole
    // path is the root's name. Roots may share a name: when one lacks the rest of the path, the
    // next is tried.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto* r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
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
    // Children of templates are in the same list, so the parent test limits the search to whole
    // templates.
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
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // turns into an error.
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
    // -1 also covers no open scene and a scene that was loaded from text under a name outside the
    // list.
    return it == sceneList_.end() ? -1 : int(it - sceneList_.begin());
}

void Engine::LoadScene(std::string_view name) {
    if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        log_.Error("unknown scene \"" + std::string(name) + "\"");
        return;
    }
    // A later request before the load replaces this one.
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
    if (i >= 0)
        LoadScene(i);
    else if (!sceneName_.empty())
        pendingScene_ = sceneName_;
}

// Tears down the open scene at once. It destroys all routines, running or not, so it must not be
// called from inside one.
void Engine::UnloadScene() {
    keepScreenOn_ = false;
    for (auto& s : subsystems_) s->SceneUnloading();
    // Tells DestroyNow to leave roots_ alone, which saves a scan of the list per root; it is
    // cleared as a whole below.
    inTeardown_ = true;
    // A copy is walked because a script's hook may create an object, and the growth of roots_
    // would invalidate the iterators.
    std::vector<SceneObject*> roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(*it);
    inTeardown_ = false;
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
    cameras_.clear();
    sceneName_.clear();
}

bool Engine::LoadSceneNow(std::string_view name, std::string& error) {
    // Checked before the name becomes part of a path, so it cannot lead out of the scenes folder.
    // The message stops at the first NUL in the name.
    if (!IsSafeFileName(name)) {
        error = "not a scene name: \"" + std::string(name.substr(0, name.find('\0'))) + "\"";
        return false;
    }
    std::string path = config_.contentDir + "/scenes/" + std::string(name) + ".json";
    // An empty scene list lets any plain name through, so a scene can be loaded without
    // LoadSceneList.
    if (!sceneList_.empty() && std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        error = "unknown scene \"" + std::string(name) + "\"";
        return false;
    }
    FileBytes text;
    switch (text.Read(path, kMaxSceneFileBytes)) {
        case FileRead::Read: {
            // The compiled form is only a faster way to the same tree: missing or not matching
            // the text, it is passed over.
            FileBytes compiled;
            const bool haveCompiled = compiled.Read(config_.contentDir + "/compiled/" + std::string(name) + ".scene",
                                                    4 * kMaxSceneFileBytes) == FileRead::Read;
            return LoadSceneFromJson(text.view(), path, error, haveCompiled ? compiled.view() : std::string_view());
        }
        case FileRead::CannotOpen: error = path + ": cannot open the scene file"; return false;
        case FileRead::TooLarge:
            error = path + ": larger than a scene file may be (" + std::to_string(kMaxSceneFileBytes >> 20) + " MiB)";
            return false;
        case FileRead::CannotRead: break;
    }
    error = path + ": cannot read the scene file";
    return false;
}

bool Engine::LoadSceneFromJson(std::string_view text, const std::string& fileName, std::string& error,
                               std::string_view compiled) {
    SceneBuild build;
    // Building touches nothing of the open scene, so running out of memory there leaves play
    // as it was, with a line that says so.
    try {
        if (!BuildScene(*this, text, fileName, build, error, compiled)) return false;
    } catch (const std::bad_alloc&) {
        // Releases the half-built scene first, so that there is memory again for the error text.
        build = SceneBuild{};
        error = fileName + ": not enough memory to load the scene";
        return false;
    }
    CommitStore();
    UnloadScene();
    // Has to follow UnloadScene, which clears the name, and precede AwakenTree, so creation code
    // sees the new scene's name.
    sceneName_ = build.name;
    for (auto& t : build.templates) templates_.push_back(std::move(t));
    // Creations of the whole scene run before any scene start.
    for (auto& o : build.objects) objects_.push_back(std::move(o));
    for (auto* r : build.roots) AwakenTree(r);
    // The new roots join roots_ after all trees have been awakened, so a search through roots_
    // during that step does not reach them. The pointers in build.roots stay valid, since moving
    // the owners into objects_ does not move the objects.
    for (auto* r : build.roots) roots_.push_back(r);
    ActivateTrees(build.roots);
    for (auto& s : subsystems_) s->SceneLoaded();
    return true;
}

// ---------------------------------------------------------------- program

bool IsSafeFileName(std::string_view name) {
    // "level1" passes; "a/b", "a\\b" and ".hidden" do not. The test for an empty name also guards
    // the name[0] below.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return name[0] != '.';
}

namespace {
constexpr std::string_view kHttps = "https://";
std::vector<std::string>& LinkPrefixes() {
    // A static inside the function is made on first use, so declarations from static initialisers
    // in other files find it ready whatever the order.
    static std::vector<std::string> prefixes;
    return prefixes;
}
}  // namespace

bool DeclareLinkPrefixes(std::span<const char* const> prefixes) {
    // Null and empty entries are skipped; an empty prefix would match every link.
    for (const char* p : prefixes)
        if (p && *p) LinkPrefixes().emplace_back(p);
    return true;
}

bool IsAllowedLink(std::string_view url) {
    auto starts = [url](std::string_view p) { return url.substr(0, p.size()) == p; };
    if (url.empty() || url.size() > 2048) return false;
    // The cast matters where char is signed: byte 0xC3 would read as -61 and be refused as a
    // control character, while as 195 it passes.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') return false;
    if (starts(kHttps)) return true;
    for (const std::string& p : LinkPrefixes())
        if (starts(p)) return true;
    return false;
}

bool Engine::CaptureScreen(const std::string& name, int factor) {
    // Captures go into the data directory's captures folder, under a plain file name.
    if (!IsSafeFileName(name)) {
        log_.Warning("capture refused: not a plain file name: " + name);
        return false;
    }
    std::string dir = (config_.dataDir.empty() ? std::string(".") : config_.dataDir) + "/captures";
    ::mkdir(dir.c_str(), 0755);
    // A link in the folder's place (or the file's) is never followed out of the data directory.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        log_.Warning("cannot open the captures folder " + dir + ": " + std::strerror(errno));
        return false;
    }
    // The name is resolved inside the folder already opened, so replacing the folder's path in the
    // meantime does not redirect the file. The descriptor stays this method's to close.
    const bool ok = CaptureInto(dirFd, name, dir + "/" + name, factor);
    ::close(dirFd);
    return ok;
}

// No file name check here: separators are allowed, and a relative path starts from the current
// directory.
bool Engine::CaptureTo(const std::string& path, int factor) { return CaptureInto(AT_FDCWD, path, path, factor); }

bool Engine::CaptureInto(int dirFd, const std::string& name, const std::string& shown, int factor) {
    if (!capture_) {
        log_.Warning("no renderer to capture " + shown);
        return false;
    }
    std::string png;
    // A factor of 0 or -3 becomes 1. When the handler fails, nothing is logged here.
    if (!capture_(png, factor < 1 ? 1 : factor)) return false;
    if (!WriteNewFileAt(dirFd, name, png)) {
        log_.Warning("cannot write the capture " + shown + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool Engine::OpenURL(const std::string& url) {
    if (!IsAllowedLink(url)) {
        log_.Warning("link refused: " + url);
        return false;
    }
    // Recorded before any attempt to open, so openedLinks() also holds links that then fail to
    // open.
    openedLinks_.push_back(url);
    log_.Info("open link: " + url);
    if (link_) return link_(url);
    // Headless counts as opened, though no program is started.
    if (config_.headless) return true;
    // A desktop opens web pages; the game's other links (a phone store's) have nothing here
    // to take them.
    if (url.rfind(kHttps, 0) != 0) {
        log_.Warning("no store on this machine for " + url);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A page has no programs to start: its links go through the handler the page installs.
    log_.Warning("no way to open " + url);
    return false;
#else
    // No shell: the link is one argument of xdg-open.
    const char* prog = "xdg-open";
    char* argv[] = {const_cast<char*>(prog), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the program up on the PATH and hands it this process's environment. The call returns
    // an error number, with 0 for success.
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) {
        log_.Warning("cannot start xdg-open for " + url);
        return false;
    }
    // xdg-open hands the link on and ends soon; reap it then, so no finished child stays.
    try {
        // The thread takes pid by value because this method returns without waiting for it; the
        // loop retries when a signal interrupts the wait.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (...) {
        // The link has already been handed to xdg-open by now, so the result is still true.
        log_.Warning("cannot wait for xdg-open; it stays as a finished process");
    }
    return true;
#endif
}

}  // namespace rt
