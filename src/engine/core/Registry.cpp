#include "engine/core/Registry.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

namespace rt {

namespace {
// Names are looked up as views, with no string made: a delayed call names its operation each
// time it is scheduled, and a scene its component's class.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Each class by name: its entry once made, and how to make it. The names are the classes' own
// (literals, or the name an entry keeps), so the table holds views of them; hashed, as a scene
// finds a class for each of its components (a thousand in a level) among two hundred.
struct ClassEntry {
    const ClassInfoBase* info = nullptr;
    const ClassInfoBase& (*make)() = nullptr;
};
using ClassMap = std::unordered_map<std::string_view, ClassEntry, NameHash>;
ClassMap& Classes() {
    static ClassMap m;
    return m;
}
const ClassInfoBase* Made(ClassEntry& e) {
    if (!e.info && e.make) e.make();  // the entry registers itself as it is made
    return e.info;
}
using OpIdMap = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
OpIdMap& OpIds() {
    static OpIdMap m;
    return m;
}
}  // namespace

int InternOp(std::string_view name) {
    auto& ids = OpIds();
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    int id = int(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

void ClassInfoBase::Register(const ClassInfoBase* info) { Classes()[info->name()].info = info; }

bool ClassInfoBase::Declare(std::string_view name, const ClassInfoBase& (*make)()) {
    Classes()[name].make = make;
    return true;
}

const ClassInfoBase* ClassInfoBase::Find(std::string_view name) {
    auto& m = Classes();
    auto it = m.find(name);
    return it == m.end() ? nullptr : Made(it->second);
}

std::vector<const ClassInfoBase*> ClassInfoBase::All() {
    // In the order of their names; each found again by name, as making an entry may add others.
    std::vector<std::string_view> names;
    for (auto& [n, e] : Classes()) names.push_back(n);
    std::sort(names.begin(), names.end());
    std::vector<const ClassInfoBase*> out;
    for (std::string_view n : names)
        if (const ClassInfoBase* info = Find(n)) out.push_back(info);
    return out;
}

void ClassInfoBase::AddOp(OpInfo o) {
    o.id = InternOp(o.name);
    auto it = opById_.find(o.id);
    if (it != opById_.end()) {
        ops_[it->second] = std::move(o);  // a derived class replaces its base's operation
        return;
    }
    opById_[o.id] = ops_.size();
    ops_.push_back(std::move(o));
}

const FieldInfo* ClassInfoBase::FindField(std::string_view n) const {
    for (auto& f : fields_)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfoBase::FindOp(std::string_view n) const {
    auto& ids = OpIds();
    auto it = ids.find(n);
    if (it == ids.end()) return nullptr;
    return FindOp(it->second);
}

const OpInfo* ClassInfoBase::FindOp(int id) const {
    auto it = opById_.find(id);
    return it == opById_.end() ? nullptr : &ops_[it->second];
}

std::string ReadFloats(const Json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) != n) return "expected a list of " + std::to_string(n) + " numbers";
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number()) return "expected a list of " + std::to_string(n) + " numbers";
        out[i] = j[size_t(i)].get<float>();
    }
    return {};
}

std::string ReadObjectRef(const Json& j, SceneObject*& out, LinkContext& ctx) {
    out = nullptr;
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected an object path (text) or null";
    std::string err;
    out = ctx.ResolveObject(j.get<std::string>(), err);
    return err;
}

// ---- the readers of plain values ----

// NOLINTBEGIN(bugprone-macro-parentheses): Type names a type
#define RT_PLAIN_READER(Type, check, what)                                                                             \
    std::string FieldCodec<Type>::Read(const Json& j, Type& out, LinkContext&) {                                       \
        if (!(check)) return "expected " what;                                                                         \
        out = j.get<Type>();                                                                                           \
        return {};                                                                                                     \
    }
RT_PLAIN_READER(int, j.is_number_integer() || j.is_boolean(), "an integer")
RT_PLAIN_READER(float, j.is_number(), "a number")
RT_PLAIN_READER(double, j.is_number(), "a number")
RT_PLAIN_READER(std::string, j.is_string(), "a text")
#undef RT_PLAIN_READER
// NOLINTEND(bugprone-macro-parentheses)

// true or false, or an integer (0 is false); the tree gives a bool only for true or false.
std::string FieldCodec<bool>::Read(const Json& j, bool& out, LinkContext&) {
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = j.get<int64_t>() != 0;
    else
        return "expected true or false";
    return {};
}

std::string FieldCodec<Vec2>::Read(const Json& j, Vec2& v, LinkContext&) { return ReadFloats(j, &v.x, 2); }
std::string FieldCodec<Vec3>::Read(const Json& j, Vec3& v, LinkContext&) { return ReadFloats(j, &v.x, 3); }
std::string FieldCodec<Rect>::Read(const Json& j, Rect& r, LinkContext&) { return ReadFloats(j, &r.x, 4); }

std::string FieldCodec<Color>::Read(const Json& j, Color& c, LinkContext&) {
    if (j.is_array() && j.size() == 3) {
        c.a = 1;
        return ReadFloats(j, &c.r, 3);
    }
    return ReadFloats(j, &c.r, 4);
}

std::string FieldCodec<Quat>::Read(const Json& j, Quat& q, LinkContext&) {
    Vec3 e;
    auto err = ReadFloats(j, &e.x, 3);
    if (err.empty()) q = Quat::Euler(e);
    return err;
}

std::string ReadSwitch(const Json& j, bool& out) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return {};
}

std::string ReadEnumNumber(const Json& j, int& out) {
    if (!j.is_number_integer()) return "expected an integer";
    out = j.get<int>();
    return {};
}

std::string ReadListSize(const Json& j, size_t& n) {
    if (!j.is_array()) return "expected a list";
    n = j.size();
    return {};
}

const Json& ListItem(const Json& j, size_t i) { return j[i]; }

}  // namespace rt
