#include "engine/core/Registry.h"

#include <map>
#include <mutex>

namespace rt {

namespace {
std::map<std::string, const ClassInfoBase*, std::less<>>& Classes() {
    static std::map<std::string, const ClassInfoBase*, std::less<>> m;
    return m;
}
std::unordered_map<std::string, int>& OpIds() {
    static std::unordered_map<std::string, int> m;
    return m;
}
}  // namespace

int InternOp(std::string_view name) {
    auto& ids = OpIds();
    std::string key(name);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    int id = int(ids.size());
    ids.emplace(std::move(key), id);
    return id;
}

void ClassInfoBase::Register(const ClassInfoBase* info) { Classes()[info->name()] = info; }

const ClassInfoBase* ClassInfoBase::Find(std::string_view name) {
    auto& m = Classes();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const ClassInfoBase*> ClassInfoBase::All() {
    std::vector<const ClassInfoBase*> out;
    for (auto& [n, i] : Classes()) out.push_back(i);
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
    auto it = ids.find(std::string(n));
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

Json FieldCodec<SceneObject*>::Dump(SceneObject* const& o) { return o ? Json(o->Path()) : Json(); }

}  // namespace rt
