#include "engine/core/Object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace rt {

SceneObject::SceneObject(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

namespace {
// FNV-1a: cheap, and good enough to tell a few dozen sibling names apart before they are compared.
uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}
}  // namespace

void SceneObject::SetName(std::string n) {
    name_ = std::move(n);
    if (parent_) parent_->ChildrenChanged();
}

std::string SceneObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!live_) return;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed && now) engine_->ObjectActivated(this, true);
    // Children follow; a child is told after its parent.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
    if (changed && !now) engine_->ObjectActivated(this, false);
}

void SceneObject::DetachChild(SceneObject* c) {
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it != children_.end()) children_.erase(it);
    ChildrenChanged();
}

void SceneObject::AppendChild(SceneObject* c) {
    children_.push_back(c);
    ChildrenChanged();
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_)
        parent_->DetachChild(this);
    else if (live_) {
        auto& roots = engine_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->AppendChild(this);
    else if (live_)
        engine_->roots_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    Touch();
    if (live_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

const SceneObject* SceneObject::ChildNamed(std::string_view name) const {
    const size_t n = children_.size();
    if (!childHashesValid_) {
        // Padded to whole groups; the padding is never taken for a child.
        childHashes_.assign((n + kHashGroup - 1) / kHashGroup * kHashGroup, 0);
        for (size_t i = 0; i < n; ++i) childHashes_[i] = NameHash(children_[i]->name_);
        // A wide parent also keeps a table by hash (open addressing, at most half full) of the
        // first child of each name.
        childTable_.clear();
        if (n > kWideParent) {
            size_t size = 1;
            while (size < 2 * n) size <<= 1;
            childTable_.assign(size, {});
            for (size_t i = 0; i < n; ++i) {
                size_t slot = childHashes_[i] & (size - 1);
                for (; childTable_[slot].child; slot = (slot + 1) & (size - 1))
                    if (childTable_[slot].hash == childHashes_[i] &&
                        childTable_[slot].child->name_ == children_[i]->name_)
                        break;
                if (!childTable_[slot].child) childTable_[slot] = {childHashes_[i], children_[i]};
            }
        }
        childHashesValid_ = true;
    }
    const uint32_t hash = NameHash(name);
    if (!childTable_.empty()) {
        const size_t mask = childTable_.size() - 1;
        for (size_t slot = hash & mask; childTable_[slot].child; slot = (slot + 1) & mask)
            if (childTable_[slot].hash == hash && childTable_[slot].child->name_ == name)
                return childTable_[slot].child;
        return nullptr;
    }
    // Four hashes compared at a time.
    using Group = uint32_t __attribute__((vector_size(4 * kHashGroup)));
    const Group wanted = Group{} + hash;
    for (size_t g = 0; g < childHashes_.size(); g += kHashGroup) {
        Group hashes;
        std::memcpy(&hashes, childHashes_.data() + g, sizeof hashes);
        Group same = hashes == wanted;
        uint64_t halves[2];
        std::memcpy(halves, &same, sizeof halves);
        if (!(halves[0] | halves[1])) continue;
        for (size_t i = g; i < g + kHashGroup && i < n; ++i)
            if (childHashes_[i] == hash && children_[i]->name_ == name) return children_[i];
    }
    return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->ChildNamed(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

int SceneObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : int(it - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
    if (parent_) parent_->ChildrenChanged();
}

void SceneObject::SetAsLastSibling() {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    SetSiblingIndex(int(list.size()));
}

bool SceneObject::IsChildOf(const SceneObject* other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Mat4 SceneObject::localToWorld() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->localToWorld().MultiplyPoint3x4(localPosition_) : localPosition_;
}

Quat SceneObject::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s = Scale(s, p->localScale_);
    return s;
}

void SceneObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->worldToLocal().MultiplyPoint3x4(p) : p;
    Touch();
}

void SceneObject::SetRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
    Touch();
}

void SceneObject::Translate(Vec3 delta, Space space) {
    Vec3 d = space == Space::Self ? rotation() * delta : delta;
    SetPosition(position() + d);
}

void SceneObject::Rotate(Vec3 euler, Space space) {
    Quat r = Quat::Euler(euler);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void SceneObject::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = Quat::AngleAxis(degrees, axis);
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void SceneObject::LookAt(Vec3 target, Vec3 upDir) {
    Vec3 f = target - position();
    if (f.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(f, upDir));
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (live_) engine_->ComponentAttached(raw);
}

Component* SceneObject::AddComponentByName(std::string_view typeName) {
    const ClassInfoBase* info = ClassInfoBase::Find(typeName);
    if (!info) return nullptr;
    auto c = info->Create();
    if (!c) return nullptr;
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

void SceneObject::SendMessage(std::string_view op, const Arg& arg) { SendMessage(InternOp(op), arg); }

void SceneObject::SendMessage(int opId, const Arg& arg) {
    if (!live_ || !activeInHierarchy_ || destroyed_) return;
    // Operations may add components; walk by index over the ones present now.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        auto* s = dynamic_cast<Script*>(components_[i].get());
        if (!s) continue;
        const OpInfo* op = s->Class().FindOp(opId);
        if (!op) continue;
        if (op->call)
            op->call(*s, arg);
        else if (op->routine)
            s->StartRoutine(op->routine(*s, arg));
    }
}

}  // namespace rt
