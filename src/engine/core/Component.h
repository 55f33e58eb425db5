#pragma once
// Components and scripts. A script is a component with the engine-called operations.
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/base/Value.h"

namespace rt {

class ClassInfoBase;
class Engine;
class Log;
class Store;
struct Time;
struct Collision;

class Component {
public:
    Component() = default;
    // Copies carry the fields only; the engine state of the copy starts fresh.
    Component(const Component&) : object_(nullptr) {}
    Component& operator=(const Component&) { return *this; }
    virtual ~Component() = default;

    virtual const ClassInfoBase& Class() const = 0;
    const std::string& TypeName() const;

    SceneObject* object() const { return object_; }
    Engine& engine() const { return object_->engine(); }

    // Called by the engine when the component joins an object and when it leaves it (removal
    // or scene end); engine components register with their services here.
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    // Called whenever the component's object becomes active or inactive in the hierarchy.
    virtual void OnActiveChanged(bool active) {}
    // Called after the scene file's fields were applied (or a copy was made).
    virtual void OnFieldsLoaded() {}
    // The text of a label, for scene dumps; nullptr for components that show no text.
    virtual const std::string* LabelText() const { return nullptr; }

private:
    SceneObject* object_ = nullptr;
    friend class SceneObject;
    friend class Engine;
};

// A collider hit by a contact or trigger, as the scripts see it.
class Collider;
struct Collision {
    SceneObject* other = nullptr;  // the other object
    Collider* collider = nullptr;  // the other collider
    Vec3 point;                    // a contact point (world)
    Vec3 normal;                   // contact normal, pointing to this object
    Vec3 relativeVelocity;
};

class Script : public Component {
public:
    Script() = default;
    Script(const Script& o) : Component(o), enabled_(o.enabled_) {}
    Script& operator=(const Script&) { return *this; }
    ~Script() override;

    // Scripts come from a pool of blocks by size, in the order they are made, so that the
    // per-frame pass reads one script after another from memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Classes aligned beyond the pool's blocks go to the heap.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

    // --- engine-called operations ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}
    virtual void OnTap() {}
    virtual void OnDestroy() {}
    // The program went to the background (a hidden page or window) or came back; no frame
    // runs in between.
    virtual void OnApplicationPause(bool paused) {}

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && object() && object()->activeInHierarchy(); }

    // --- services scripts use ---
    Store& store() const;
    Log& log() const;
    // The engine's clocks; reached through a pointer kept when the script joins the engine,
    // since per-frame steps read them all the time.
    const Time& time() const { return clock_ ? *clock_ : EngineTime(); }

    // Delayed calls: one of this script's own operations, by name, after `delay` game seconds.
    void Invoke(std::string_view op, float delay);
    void CancelInvoke();
    bool IsInvoking() const;

    // Suspended routines.
    void StartRoutine(Routine r);
    // Starts a routine registered under this name for the class.
    void StartRoutine(std::string_view name, const Arg& arg = {});
    void StopAllRoutines();

    // --- engine state ---
    bool started() const { return started_; }
    bool awakened() const { return awakened_; }

private:
    const Time& EngineTime() const;
    const Time* clock_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool onEnableCalled_ = false;
    unsigned invokeGeneration_ = 0;
    friend class Engine;
};

}  // namespace rt
