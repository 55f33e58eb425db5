#include "engine/core/SceneFile.h"

#include <filesystem>
#include <new>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneBinary.h"
#include "engine/store/Store.h"

namespace rt {

namespace {

struct PendingComponent {
    Component* component;
    const Json* json;
    std::string where;
};

class Builder : public LinkContext {
public:
    Builder(Engine& e, std::string file, SceneBuild& out) : engine_(e), file_(std::move(file)), out_(out) {}

    bool Objects(const Json& list, const std::string& where, bool templates) {
        if (!list.is_array()) return Fail(where, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = where + "/" + std::to_string(i);
            SceneObject* o = Object(list[i], at, nullptr, templates);
            if (!o) return false;
            (templates ? templateRoots_ : out_.roots).push_back(o);
        }
        return true;
    }

    bool Link() {
        for (auto& p : pending_) {
            const ClassInfoBase& info = p.component->Class();
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                if (it.key() == "type") continue;
                if (it.key() == "enabled" && dynamic_cast<Script*>(p.component)) continue;  // set at creation
                const FieldInfo* f = info.FindField(it.key());
                if (!f) return Fail(p.where + "/" + it.key(), "unknown field of " + info.name());
                std::string err = f->apply(*p.component, it.value(), *this);
                if (!err.empty()) return Fail(p.where + "/" + it.key(), err);
            }
            p.component->OnFieldsLoaded();
        }
        return true;
    }

    SceneObject* ResolveObject(const std::string& path, std::string& why) override {
        if (path.empty()) {
            why = "empty object path";
            return nullptr;
        }
        if (path[0] == '$') {
            std::string rest = path.substr(1);
            size_t slash = rest.find('/');
            std::string first = rest.substr(0, slash);
            for (auto* t : templateRoots_)
                if (t->name() == first) {
                    if (slash == std::string::npos) return t;
                    if (auto* c = t->FindChild(rest.substr(slash + 1))) return c;
                }
            why = "no template at \"" + path + "\"";
            return nullptr;
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (auto* list : {&out_.roots, &templateRoots_})
            for (auto* r : *list)
                if (r->name() == first) {
                    if (slash == std::string::npos) return r;
                    if (auto* c = r->FindChild(path.substr(slash + 1))) return c;
                }
        why = "no object at path \"" + path + "\"";
        return nullptr;
    }

    std::string error;

private:
    bool Fail(const std::string& where, const std::string& what) {
        error = file_ + ": " + where + ": " + what;
        return false;
    }

    bool ReadVec(const Json* value, const char* key, const std::string& where, Vec3& v) {
        if (!value) return true;
        std::string err = ReadFloats(*value, &v.x, 3);
        if (!err.empty()) return Fail(where + "/" + key, err);
        return true;
    }

    // An object's keys, found in one walk over them (each by name would be a search apiece).
    struct ObjectKeys {
        const Json *name = nullptr, *tag = nullptr, *active = nullptr, *position = nullptr, *rotation = nullptr,
                   *scale = nullptr, *components = nullptr, *children = nullptr;
        const std::string* unknown = nullptr;  // the first key of no meaning here
    };
    static ObjectKeys FindKeys(const Json& j) {
        ObjectKeys k;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json* value = &it.value();
            if (key == "name")
                k.name = value;
            else if (key == "tag")
                k.tag = value;
            else if (key == "active")
                k.active = value;
            else if (key == "position")
                k.position = value;
            else if (key == "rotation")
                k.rotation = value;
            else if (key == "scale")
                k.scale = value;
            else if (key == "components")
                k.components = value;
            else if (key == "children")
                k.children = value;
            else if (!k.unknown)
                k.unknown = &key;
        }
        return k;
    }

    // `where` is the object's JSON pointer; its children's are appended to it and taken off
    // again, so the text is never rebuilt level by level.
    SceneObject* Object(const Json& j, std::string& where, SceneObject* parent, bool templ) {
        if (!j.is_object()) return Fail(where, "expected an object"), nullptr;
        auto obj = std::make_unique<SceneObject>(&engine_);
        SceneObject* o = obj.get();
        (templ ? out_.templates : out_.objects).push_back(std::move(obj));
        const ObjectKeys k = FindKeys(j);
        if (k.name) {
            if (!k.name->is_string()) return Fail(where + "/name", "expected a text"), nullptr;
            o->SetName(k.name->get_ref<const std::string&>());
        }
        if (k.tag) {
            if (!k.tag->is_string()) return Fail(where + "/tag", "expected a text"), nullptr;
            o->SetTag(k.tag->get_ref<const std::string&>());
        }
        if (k.active) {
            if (!k.active->is_boolean()) return Fail(where + "/active", "expected true or false"), nullptr;
            o->SetActive(k.active->get<bool>());
        }
        Vec3 pos, rot, scale = Vec3::One();
        if (!ReadVec(k.position, "position", where, pos) || !ReadVec(k.rotation, "rotation", where, rot) ||
            !ReadVec(k.scale, "scale", where, scale))
            return nullptr;
        o->SetLocalPosition(pos);
        o->SetLocalEulerAngles(rot);
        o->SetLocalScale(scale);
        if (parent) o->SetParent(parent, false);
        if (k.unknown) return Fail(where + "/" + *k.unknown, "unknown key of a scene object"), nullptr;
        if (k.components) {
            const Json& comps = *k.components;
            if (!comps.is_array()) return Fail(where + "/components", "expected a list"), nullptr;
            for (size_t i = 0; i < comps.size(); ++i) {
                std::string cw = where + "/components/" + std::to_string(i);
                const Json& c = comps[i];
                const auto typeKey = c.is_object() ? c.find("type") : c.end();
                if (typeKey == c.end() || !typeKey->is_string())
                    return Fail(cw, "expected a component with a \"type\""), nullptr;
                const std::string& type = typeKey->get_ref<const std::string&>();
                const ClassInfoBase* info = ClassInfoBase::Find(type);
                if (!info) return Fail(cw + "/type", "unknown component type \"" + type + "\""), nullptr;
                auto comp = info->Create();
                if (!comp) return Fail(cw + "/type", "component type \"" + type + "\" cannot be created"), nullptr;
                if (const auto enabled = c.find("enabled"); enabled != c.end()) {
                    if (!enabled->is_boolean()) return Fail(cw + "/enabled", "expected true or false"), nullptr;
                    if (auto* sc = dynamic_cast<Script*>(comp.get())) sc->SetEnabled(enabled->get<bool>());
                }
                pending_.push_back({comp.get(), &c, cw});
                o->Attach(std::move(comp));
            }
        }
        if (k.children) {
            const Json& kids = *k.children;
            if (!kids.is_array()) return Fail(where + "/children", "expected a list"), nullptr;
            const size_t mark = where.size();
            for (size_t i = 0; i < kids.size(); ++i) {
                where.append("/children/").append(std::to_string(i));
                if (!Object(kids[i], where, o, templ)) return nullptr;
                where.resize(mark);
            }
        }
        return o;
    }

    Engine& engine_;
    std::string file_;
    SceneBuild& out_;
    std::vector<SceneObject*> templateRoots_;
    std::vector<PendingComponent> pending_;
};

// Walks the object trees without recursion and refuses a file beyond the stated limits before
// anything is built, so the builder's recursion and its memory stay bounded.
std::string CheckSceneLimits(const Json& j) {
    struct Level {
        const Json* list;
        size_t depth;
    };
    std::vector<Level> todo;
    for (const char* key : {"templates", "objects"})
        if (j.contains(key) && j[key].is_array()) todo.push_back({&j[key], 1});
    size_t objects = 0, components = 0;
    while (!todo.empty()) {
        const Level level = todo.back();
        todo.pop_back();
        if (level.depth > kMaxSceneDepth)
            return "objects nested deeper than " + std::to_string(kMaxSceneDepth) + " levels";
        for (const Json& o : *level.list) {
            if (++objects > kMaxSceneObjects) return "more than " + std::to_string(kMaxSceneObjects) + " objects";
            if (!o.is_object()) continue;
            if (auto c = o.find("components"); c != o.end() && c->is_array()) components += c->size();
            if (components > kMaxSceneComponents)
                return "more than " + std::to_string(kMaxSceneComponents) + " components";
            if (auto k = o.find("children"); k != o.end() && k->is_array() && !k->empty())
                todo.push_back({&*k, level.depth + 1});
        }
    }
    return {};
}

}  // namespace

bool BuildScene(Engine& engine, const std::string& text, const std::string& fileName, SceneBuild& out,
                std::string& error, std::string_view compiled) {
    Json j;
    if (compiled.empty() || !ReadCompiledScene(compiled, text, j)) j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        // Parse again with exceptions to learn where it broke.
        try {
            Json again = Json::parse(text);
            (void)again;
        } catch (const Json::parse_error& e) {
            error = fileName + ": not valid JSON (byte " + std::to_string(e.byte) + ")";
            return false;
        } catch (...) {}
        error = fileName + ": not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = fileName + ": expected a scene object at the top";
        return false;
    }
    if (!j.contains("version") || !j["version"].is_number_integer()) {
        error = fileName + ": /version: missing scene file version";
        return false;
    }
    int version = j["version"].get<int>();
    if (version != kSceneFileVersion) {
        error = fileName + ": /version: unsupported scene file version " + std::to_string(version);
        return false;
    }
    if (std::string over = CheckSceneLimits(j); !over.empty()) {
        error = fileName + ": " + over;
        return false;
    }
    out.name = std::filesystem::path(fileName).stem().string();
    if (j.contains("name") && j["name"].is_string()) out.name = j["name"].get<std::string>();
    Builder b(engine, fileName, out);
    bool ok = true;
    if (j.contains("templates")) ok = b.Objects(j["templates"], "/templates", true);
    if (ok && j.contains("objects")) ok = b.Objects(j["objects"], "/objects", false);
    if (ok) ok = b.Link();
    if (!ok) {
        error = b.error;
        out = SceneBuild{};
        return false;
    }
    return true;
}

namespace {
Json DumpObject(const SceneObject& o) {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    Vec3 p = o.position();
    j["position"] = Json::array({p.x, p.y, p.z});
    Json comps = Json::array();
    for (auto& c : o.components()) {
        comps.push_back(c->TypeName());
        if (const std::string* t = c->LabelText()) j["text"] = *t;
    }
    j["components"] = comps;
    Json kids = Json::array();
    for (auto* c : o.children()) kids.push_back(DumpObject(*c));
    j["children"] = kids;
    return j;
}
}  // namespace

Json DumpScene(const Engine& engine) {
    Json j;
    j["scene"] = engine.sceneName();
    Json objs = Json::array();
    for (auto* r : engine.roots()) objs.push_back(DumpObject(*r));
    j["objects"] = objs;
    return j;
}

Json StoreJson(const Store& store) {
    Json j = Json::object();
    for (auto& [k, v] : store.All()) {
        if (auto* i = std::get_if<int32_t>(&v))
            j[k] = *i;
        else
            j[k] = std::get<float>(v);
    }
    return j;
}

std::string DumpStore(const Store& store, int indent) {
    return StoreJson(store).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace rt
