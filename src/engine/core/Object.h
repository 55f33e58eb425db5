#pragma once
// Scene objects: a name, a tag, an active flag, a parent with ordered children, a transform
// and a list of components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Value.h"

namespace rt {

class Component;
class Engine;
class Script;

enum class Space { Self, World };

// Aligned to a cache line: the fields the per-frame pass and most steps read (activity, parent,
// local transform, its change count) come first and share that line.
class alignas(64) SceneObject {
public:
    explicit SceneObject(Engine* engine, std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }

    // --- identity ---
    const std::string& name() const { return name_; }
    void SetName(std::string n);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    // Path from the scene root, "Canvas/Panel/Text".
    std::string Path() const;

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    // --- hierarchy ---
    SceneObject* parent() const { return parent_; }
    // Re-parents; by default the world position, rotation and scale are kept.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    SceneObject* GetChild(int index) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    // Child path below this object ("Base/TimerText"); inactive objects included.
    SceneObject* FindChild(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const SceneObject* other) const;
    SceneObject* root();

    // --- transform (local) ---
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    // --- transform (world) ---
    // Worked out from the parent chain when first read and kept until this object or one above
    // it changes (the same arithmetic as working them out at every read, so the same values).
    Vec3 position() const { return parent_ ? parent_->WorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_; }
    Quat rotation() const { return parent_ ? WorldRotation() : localRotation_; }
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Mat4 localToWorld() const { return WorldMatrix(); }
    Mat4 worldToLocal() const { return WorldInverse(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint3x4(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
    // Moves along the object's own axes (Self) or the world axes (World).
    void Translate(Vec3 delta, Space space = Space::Self);
    // Turns by Euler angles in degrees about the object's own axes (Self) or the world axes.
    void Rotate(Vec3 euler, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());
    // Counts every change of this object's transform (physics uses it to follow moves by code).
    unsigned transformVersion() const { return transformVersion_; }

    // --- change marks ---
    // The 3D physics follows the places of the objects that carry its static colliders: it
    // marks them here, and a change of the transform of such an object or of one above it puts
    // the object whose transform changed on the engine's list of moved objects (once, until
    // Engine::TakeMoved takes it). The marks last as long as the object.
    void WatchPlace();
    bool placeWatched() const { return placeMarks_ & kPlaceWatched; }
    // This object or one below it is watched.
    bool placeWatchedBelow() const { return placeMarks_ & kPlaceWatchedBelow; }

    // --- components ---
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto p = GetComponent<T>()) return p;
        for (auto* c : children_) {
            if (!includeInactive && !c->activeSelf()) continue;
            if (auto p = c->GetComponentInChildren<T>(includeInactive)) return p;
        }
        return nullptr;
    }
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto p = o->GetComponent<T>()) return p;
        return nullptr;
    }
    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponentByName(std::string_view typeName);
    void Attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- messages ---
    // Runs the named operation, with an optional argument, on every script this object
    // carries. Objects that are not active take no messages; a missing receiver is ignored.
    void SendMessage(std::string_view op, const Arg& arg = {});
    void SendMessage(int opId, const Arg& arg = {});

    // --- engine internals ---
    void DetachChild(SceneObject* c);
    void AppendChild(SceneObject* c);
    void RefreshActive(bool parentActive);  // recomputes activeInHierarchy below this object
    bool awakened() const { return awakened_; }

private:
    enum : uint8_t { kPlaceWatched = 1, kPlaceWatchedBelow = 2, kMovedListed = 4 };
    void Touch() {
        ++transformVersion_;
        if (worldKept_) ForgetWorld();
        if ((placeMarks_ & (kPlaceWatchedBelow | kMovedListed)) == kPlaceWatchedBelow) ListMoved();
    }
    // What is kept of the world transform: the matrix, its inverse, the rotation, and whether
    // an object below keeps any. An object keeps a value only while its parent keeps the one it
    // was worked out from, so a change forgets everything below it in one walk that stops
    // where nothing is kept.
    enum : uint8_t { kKeptMatrix = 1, kKeptInverse = 2, kKeptRotation = 4, kKeptBelow = 8 };
    const Mat4& WorldMatrix() const { return (worldKept_ & kKeptMatrix) ? worldMatrix_ : WorkOutMatrix(); }
    const Mat4& WorldInverse() const { return (worldKept_ & kKeptInverse) ? worldInverse_ : WorkOutInverse(); }
    Quat WorldRotation() const { return (worldKept_ & kKeptRotation) ? worldRotation_ : WorkOutRotation(); }
    const Mat4& WorkOutMatrix() const;
    const Mat4& WorkOutInverse() const;
    Quat WorkOutRotation() const;
    void Keep(uint8_t what) const;
    void ForgetWorld();
    void ListMoved();
    void UnlistMoved();
    static void WatchBelow(SceneObject* from);
    // --- one cache line: what the per-frame pass and the transform's readers take ---
    SceneObject* parent_ = nullptr;
    Vec3 localPosition_;
    unsigned transformVersion_ = 0;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool awakened_ = false;
    bool live_ = false;
    uint8_t placeMarks_ = 0;
    mutable uint8_t worldKept_ = 0;
    // --- the next line: what a step of a child path reads ---
    Engine* engine_;
    // A hash of each child's name, in the children's order, for FindChild, and on a parent of
    // more than kWideParent children a table of them by hash; worked out again when a child is
    // added, removed, moved or renamed.
    // A name as a lookup compares it: its hash, its size and its first 16 bytes (zero after
    // its end).
    struct NameKey {
        uint32_t hash = 0;
        uint32_t size = 0;
        uint64_t head[2] = {};
    };
    struct alignas(32) ChildSlot {
        const SceneObject* child = nullptr;  // nullptr: a free slot
        NameKey key;
    };
    mutable std::vector<ChildSlot> childTable_;
    mutable std::vector<uint32_t> childHashes_;
    mutable bool childHashesValid_ = false;
    static constexpr size_t kWideParent = 16;
    static constexpr size_t kHashGroup = 4;
    void ChildrenChanged() { childHashesValid_ = false; }
    void IndexChildren() const;
    static NameKey ReadName(std::string_view text, size_t at);
    const SceneObject* ChildNamed(const NameKey& key, std::string_view name) const;
    // --- the rest ---
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    SceneObject* prevMoved_ = nullptr;  // on the engine's list of moved objects
    SceneObject* nextMoved_ = nullptr;
    // The world transform as kept (see worldKept_).
    mutable Quat worldRotation_;
    mutable Mat4 worldMatrix_;
    mutable Mat4 worldInverse_;
    friend class Engine;
};

}  // namespace rt
