#include "engine/core/Object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace rt {

SceneObject::SceneObject(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    if (placeMarks_ & kMovedListed) UnlistMoved();
}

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
    if (engine_) ++engine_->hierarchyVersion_;
    if (placeMarks_ & kPlaceWatchedBelow) WatchBelow(parent_);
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

// ---------------------------------------------------------------- change marks

// Every object above a watched one is marked as having one below it.
void SceneObject::WatchBelow(SceneObject* from) {
    for (SceneObject* o = from; o && !(o->placeMarks_ & kPlaceWatchedBelow); o = o->parent_)
        o->placeMarks_ |= kPlaceWatchedBelow;
}

void SceneObject::WatchPlace() {
    placeMarks_ |= kPlaceWatched;
    WatchBelow(this);
}

// The list of moved objects is linked through the objects (nothing is allocated), newest first.
void SceneObject::ListMoved() {
    if (!engine_) return;
    SceneObject*& head = engine_->moved_;
    prevMoved_ = nullptr;
    nextMoved_ = head;
    if (head) head->prevMoved_ = this;
    head = this;
    placeMarks_ |= kMovedListed;
}

void SceneObject::UnlistMoved() {
    if (prevMoved_)
        prevMoved_->nextMoved_ = nextMoved_;
    else
        engine_->moved_ = nextMoved_;
    if (nextMoved_) nextMoved_->prevMoved_ = prevMoved_;
    prevMoved_ = nextMoved_ = nullptr;
    placeMarks_ &= uint8_t(~kMovedListed);
}

SceneObject* Engine::TakeMoved() {
    SceneObject* o = moved_;
    if (o) o->UnlistMoved();
    return o;
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
constexpr uint64_t kSlashes = 0x2f2f2f2f2f2f2f2full;

// One multiply a word: the product's high bits depend on every bit of the name, so the hash is
// the high half and a table takes its slot from the hash's top bits.
uint64_t Mix(uint64_t h, uint64_t w) { return (h ^ w) * 0x9e3779b97f4a7c15ull; }

// The bytes of `text` from `at` on, at most eight, as a little-endian word (zero past the end).
uint64_t Word(std::string_view text, size_t at) {
    uint64_t w = 0;
    const size_t left = text.size() - at;
    if (left >= 8) {
        std::memcpy(&w, text.data() + at, 8);
    } else if (text.size() >= 8) {
        // The last eight bytes, shifted down: one load instead of a byte at a time.
        std::memcpy(&w, text.data() + text.size() - 8, 8);
        w = left ? w >> (8 * (8 - left)) : 0;
    } else {
        for (size_t i = 0; i < left; ++i) w |= uint64_t(uint8_t(text[at + i])) << (8 * i);
    }
    return w;
}

// A table's first slot for a hash: its top bits (`size` a power of two, at least 2).
size_t HomeSlot(uint32_t hash, size_t size) { return hash >> (32 - __builtin_ctzll(size)); }

bool SameName(const std::string& a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

}  // namespace

// The name at `at` in `text`, up to the next '/' or the end, eight bytes at a time.
inline SceneObject::NameKey SceneObject::ReadName(std::string_view text, size_t at) {
    NameKey key;
    uint64_t h = 0;
    const size_t start = at;
    for (size_t words = 0;; ++words) {
        uint64_t w = Word(text, at);
        const uint64_t x = w ^ kSlashes;
        const uint64_t slash = (x - kOnes) & ~x & kHighs;  // the high bit of the first '/' byte
        size_t take = slash ? size_t(__builtin_ctzll(slash)) / 8 : 8;
        take = std::min(take, text.size() - at);
        if (take < 8) w &= (uint64_t(1) << (8 * take)) - 1;
        if (words < 2) key.head[words] = w;
        h = Mix(h, w);
        at += take;
        if (take < 8) break;
    }
    key.size = uint32_t(at - start);
    key.hash = uint32_t(h >> 32);
    return key;
}

void SceneObject::IndexChildren() const {
    const size_t n = children_.size();
    // Padded to whole groups; the padding is never taken for a child.
    childHashes_.assign((n + kHashGroup - 1) / kHashGroup * kHashGroup, 0);
    // A wide parent also keeps a table by hash (open addressing, at most a quarter full, so that
    // a step seldom probes a second slot) of the first child of each name with the start of the
    // name, so that a step down it reads the table and not the children.
    childTable_.clear();
    size_t size = 0;
    if (n > kWideParent) {
        size = 1;
        while (size < 4 * n) size <<= 1;
        childTable_.assign(size, {});
    }
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = children_[i]->name_;
        NameKey key = ReadName(name, 0);
        key.size = uint32_t(name.size());  // a name with a '/' in it is never a step of a path
        childHashes_[i] = key.hash;
        if (!size) continue;
        size_t slot = HomeSlot(key.hash, size);
        for (; childTable_[slot].child; slot = (slot + 1) & (size - 1))
            if (childTable_[slot].key.hash == key.hash && childTable_[slot].child->name_ == name) break;
        if (!childTable_[slot].child) childTable_[slot] = {children_[i], key};
    }
    childHashesValid_ = true;
}

const SceneObject* SceneObject::ChildNamed(const NameKey& key, std::string_view name) const {
    if (!childHashesValid_) IndexChildren();
    if (!childTable_.empty()) {
        const size_t mask = childTable_.size() - 1;
        for (size_t slot = HomeSlot(key.hash, mask + 1); childTable_[slot].child; slot = (slot + 1) & mask) {
            const ChildSlot& s = childTable_[slot];
            // One test of all four rather than four branches.
            const uint64_t differ = uint64_t(s.key.hash ^ key.hash) | uint64_t(s.key.size ^ key.size) |
                                    (s.key.head[0] ^ key.head[0]) | (s.key.head[1] ^ key.head[1]);
            if (differ) continue;
            if (key.size <= sizeof key.head || SameName(s.child->name_, name)) return s.child;
        }
        return nullptr;
    }
    // Four hashes compared at a time.
    const size_t n = children_.size();
    using Group = uint32_t __attribute__((vector_size(4 * kHashGroup)));
    const Group wanted = Group{} + key.hash;
    for (size_t g = 0; g < childHashes_.size(); g += kHashGroup) {
        Group hashes;
        std::memcpy(&hashes, childHashes_.data() + g, sizeof hashes);
        Group same = hashes == wanted;
        uint64_t halves[2];
        std::memcpy(halves, &same, sizeof halves);
        if (!(halves[0] | halves[1])) continue;
        for (size_t i = g; i < g + kHashGroup && i < n; ++i)
            if (childHashes_[i] == key.hash && SameName(children_[i]->name_, name)) return children_[i];
    }
    return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    // The whole path is kept so that a step near its end still reads it eight bytes at a time.
    for (size_t at = 0; at < path.size() && cur;) {
        const NameKey key = ReadName(path, at);
        cur = cur->ChildNamed(key, path.substr(at, key.size));
        at += key.size;
        if (at == path.size()) break;
        ++at;  // the '/'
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

// ---------------------------------------------------------------- the world transform, as kept

// Marks `what` kept when the parent keeps the value it came from. A destroyed object is off its
// parent's list of children (the parent's changes no longer reach it), so it keeps nothing.
void SceneObject::Keep(uint8_t what) const {
    if (destroyed_) return;
    if (parent_) {
        if (!(parent_->worldKept_ & what)) return;
        parent_->worldKept_ |= kKeptBelow;
    }
    worldKept_ |= what;
}

const Mat4& SceneObject::WorkOutMatrix() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_)
        worldMatrix_ = parent_->WorldMatrix() * local;
    else
        worldMatrix_ = local;
    Keep(kKeptMatrix);
    return worldMatrix_;
}

const Mat4& SceneObject::WorkOutInverse() const {
    worldInverse_ = WorldMatrix().Inverse();
    if (worldKept_ & kKeptMatrix) worldKept_ |= kKeptInverse;
    return worldInverse_;
}

Quat SceneObject::WorkOutRotation() const {
    worldRotation_ = parent_ ? (parent_->WorldRotation() * localRotation_).Normalized() : localRotation_;
    Keep(kKeptRotation);
    return worldRotation_;
}

void SceneObject::ForgetWorld() {
    const uint8_t kept = worldKept_;
    worldKept_ = 0;
    if (kept & kKeptBelow)
        for (SceneObject* c : children_)
            if (c->worldKept_) c->ForgetWorld();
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
        Script* s = AsScript(components_[i].get());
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
