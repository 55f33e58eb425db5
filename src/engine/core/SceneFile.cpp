/*
 * Turns scene text into owned objects and components, and writes the open scene and the store out
 * as JSON. BuildScene tries the compiled bytes first and otherwise parses the text; both ways run
 * the same templates over a view, CompiledValue or JsonValue, so a method the templates call must
 * mean the same in both. BuildFrom checks the version and the limits, then drives a Builder in two
 * passes: Objects creates the objects and components, and Link fills in fields afterwards, because
 * a field may name an object that comes later in the file. The first fault ends the build.
 */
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

// The builder reads a scene through one of two views of the same tree: the parser's JSON tree,
// or the compiled bytes of it (SceneBinary.h), which `CompiledValue` reads in place. This one
// gives the JSON tree the compiled view's few questions.
class JsonValue {
public:
    // Stands for a key that was not found. The questions below other than present() dereference
    // the pointer, so present() has to be asked first.
    JsonValue() = default;
    explicit JsonValue(const Json* j) : j_(j) {}

    bool present() const { return j_ != nullptr; }
    bool IsObject() const { return j_->is_object(); }
    bool IsList() const { return j_->is_array(); }
    bool IsText() const { return j_->is_string(); }
    bool IsBoolean() const { return j_->is_boolean(); }
    // True for signed and unsigned numbers alike, which matches CompiledValue's kSigned and
    // kUnsigned; 1.0 is a float and gives false.
    bool IsInteger() const { return j_->is_number_integer(); }
    bool Boolean() const { return j_->get<bool>(); }
    int Int() const { return j_->get<int>(); }
    // The view points into the tree's own string, so it is good only while the tree lives; callers
    // copy it into a std::string to keep it.
    std::string_view Text() const { return j_->get_ref<const std::string&>(); }
    size_t size() const { return j_->size(); }
    template <class F> bool EachItem(F&& f) const {
        for (const Json& item : *j_)
            if (!f(JsonValue(&item))) return false;
        return true;
    }
    template <class F> bool EachMember(F&& f) const {
        for (auto it = j_->begin(); it != j_->end(); ++it)
            if (!f(std::string_view(it.key()), JsonValue(&it.value()))) return false;
        return true;
    }
    // On a value that is no object the library's find gives end(), so the answer is absent, as in
    // CompiledValue::Find.
    JsonValue Find(std::string_view key) const {
        const auto it = j_->find(key);
        return it == j_->end() ? JsonValue() : JsonValue(&*it);
    }
    const Json& json() const { return *j_; }

private:
    const Json* j_ = nullptr;
};

// A field's value as the field readers take it: the tree's own, or made from the compiled
// bytes into `scratch` (a field's value is small: a number, a text, a short list).
const Json& FieldJson(const JsonValue& v, Json&) { return v.json(); }
// The reference returned is `scratch` itself, so the next call with the same scratch overwrites
// it: use one field's value up before asking for another.
const Json& FieldJson(const CompiledValue& v, Json& scratch) {
    v.ToJson(scratch);
    return scratch;
}

// A position, rotation or scale; read in place from the compiled bytes, with ReadFloats' own
// conversions (and its words for a fault).
std::string ReadVector(const JsonValue& v, float* out, int n) { return ReadFloats(v.json(), out, n); }
// Only a list of exactly n numbers is finished here. Anything else, such as [1, "a", 3], which
// stops after writing out[0], goes on to ReadFloats below as a tree, so that both views report a
// fault in the same words.
std::string ReadVector(const CompiledValue& v, float* out, int n) {
    if (v.IsList() && v.size() == uint32_t(n)) {
        int i = 0;
        if (v.EachItem([&](CompiledValue item) {
                if (!item.IsNumber()) return false;
                out[i++] = item.Float();
                return true;
            }))
            return {};
    }
    Json scratch;
    return ReadFloats(FieldJson(v, scratch), out, n);
}

// A component made in the first pass whose fields wait for the second. `component` is a borrowed
// pointer, since its object owns it; `json` is a view of the component's entry, so the tree or
// bytes must outlive the Builder; `where` is its JSON pointer for error texts.
template <class Value> struct PendingComponent {
    Component* component;
    Value json;
    std::string where;
};

// Call Objects for each list first and Link once after them. It holds raw pointers to objects that
// `out` owns, so it must not be used after `out` is cleared.
template <class Value> class Builder : public LinkContext {
public:
    Builder(Engine& e, std::string file, SceneBuild& out) : engine_(e), file_(std::move(file)), out_(out) {}

    // `where` is the list's own place: the third item of "/objects" is built as "/objects/2". An
    // object joins the roots only once its whole subtree has been built.
    bool Objects(const Value& list, const std::string& where, bool templates) {
        if (!list.IsList()) return Fail(where, "expected a list of objects");
        size_t i = 0;
        return list.EachItem([&](const Value& item) {
            std::string at = where + "/" + std::to_string(i++);
            SceneObject* o = Object(item, at, nullptr, templates);
            if (!o) return false;
            (templates ? templateRoots_ : out_.roots).push_back(o);
            return true;
        });
    }

    // Goes through the components in the order they were created: an object's own before its
    // children's. OnFieldsLoaded runs as soon as one component's fields are set, so at that moment
    // the components later in the list exist but still have their fields unset.
    bool Link() {
        Json scratch;
        for (auto& p : pending_) {
            const ClassInfoBase& info = p.component->Class();
            const bool linked = p.json.EachMember([&](std::string_view key, const Value& value) {
                // Already used in Object to choose the class, so it is not a field.
                if (key == "type") return true;
                // For a class that is not a script this key falls through to FindField, and is
                // refused as unknown unless the class has a field of that name.
                if (key == "enabled" && info.IsScript()) return true;  // set at creation
                const FieldInfo* f = info.FindField(key);
                if (!f) return Fail(p.where + "/" + std::string(key), "unknown field of " + info.name());
                // The Builder passes itself as the LinkContext, so that a field holding a path can
                // be looked up through ResolveObject.
                std::string err = f->apply(*p.component, FieldJson(value, scratch), *this);
                if (!err.empty()) return Fail(p.where + "/" + std::string(key), err);
                return true;
            });
            if (!linked) return false;
            p.component->OnFieldsLoaded();
        }
        return true;
    }

    // Takes the first part of the path as a root's name and leaves the rest to FindChild. Where
    // several roots share the name, the search goes on past one that lacks the child, so the first
    // full match wins. On a miss it gives nullptr and puts the reason in `why`.
    SceneObject* ResolveObject(const std::string& path, std::string& why) override {
        if (path.empty()) {
            why = "empty object path";
            return nullptr;
        }
        // "$Coin/Body" becomes "Coin/Body", cut at 4 into the template root "Coin" and the child
        // path "Body". With no slash, substr takes the whole text and the root itself is the
        // answer.
        if (path[0] == '$') {
            std::string rest = path.substr(1);
            size_t slash = rest.find('/');
            std::string first = rest.substr(0, slash);
            for (auto* t : templateRoots_)
                if (t->name() == first) {
                    if (slash == std::string::npos) return t;
                    if (auto* c = t->FindChild(rest.substr(slash + 1))) return c;
                }
            // Also said when the template exists but has no such child.
            why = "no template at \"" + path + "\"";
            return nullptr;
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        // Scene roots are searched before templates, so a plain path can reach a template too, but
        // a match in the scene takes precedence.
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
    // Returns false so that a caller can write `return Fail(...)`; functions that return a pointer
    // add `, nullptr` after it.
    bool Fail(const std::string& where, const std::string& what) {
        error = file_ + ": " + where + ": " + what;
        return false;
    }

    // An absent key leaves `v` at the default the caller gave it. The three floats are written
    // from v.x onward, so this relies on x, y and z lying side by side in that order.
    bool ReadVec(const Value& value, const char* key, const std::string& where, Vec3& v) {
        if (!value.present()) return true;
        std::string err = ReadVector(value, &v.x, 3);
        if (!err.empty()) return Fail(where + "/" + key, err);
        return true;
    }

    // An object's keys, found in one walk over them (each by name would be a search apiece).
    struct ObjectKeys {
        Value name, tag, active, position, rotation, scale, components, children;
        std::string_view unknown;  // the first key of no meaning here
        // Kept apart from `unknown` because a JSON key may itself be empty, and that must still
        // count as unknown.
        bool hasUnknown = false;
    };
    static ObjectKeys FindKeys(const Value& j) {
        ObjectKeys k;
        j.EachMember([&](std::string_view key, const Value& value) {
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
            else if (!k.hasUnknown) {
                k.unknown = key;
                k.hasUnknown = true;
            }
            return true;
        });
        return k;
    }

    // `where` is the object's JSON pointer; its children's are appended to it and taken off
    // again, so the text is never rebuilt level by level.
    SceneObject* Object(const Value& j, std::string& where, SceneObject* parent, bool templ) {
        if (!j.IsObject()) return Fail(where, "expected an object"), nullptr;
        // `out_` takes ownership before anything is checked, and `o` stays valid because moving a
        // unique_ptr does not move the object. An object that then turns out faulty is freed when
        // BuildFrom clears `out`.
        auto obj = std::make_unique<SceneObject>(&engine_);
        SceneObject* o = obj.get();
        (templ ? out_.templates : out_.objects).push_back(std::move(obj));
        const ObjectKeys k = FindKeys(j);
        if (k.name.present()) {
            if (!k.name.IsText()) return Fail(where + "/name", "expected a text"), nullptr;
            o->SetName(std::string(k.name.Text()));
        }
        if (k.tag.present()) {
            if (!k.tag.IsText()) return Fail(where + "/tag", "expected a text"), nullptr;
            o->SetTag(std::string(k.tag.Text()));
        }
        if (k.active.present()) {
            if (!k.active.IsBoolean()) return Fail(where + "/active", "expected true or false"), nullptr;
            o->SetActive(k.active.Boolean());
        }
        // What an object gets when the keys are left out; scale has to start at one, not zero.
        Vec3 pos, rot, scale = Vec3::One();
        if (!ReadVec(k.position, "position", where, pos) || !ReadVec(k.rotation, "rotation", where, rot) ||
            !ReadVec(k.scale, "scale", where, scale))
            return nullptr;
        o->SetLocalPosition(pos);
        o->SetLocalEulerAngles(rot);
        o->SetLocalScale(scale);
        if (parent) o->SetParent(parent, false);
        // Reported only after the keys above have been read, so a faulty name or position in the
        // same object is the fault that gets named.
        if (k.hasUnknown) return Fail(where + "/" + std::string(k.unknown), "unknown key of a scene object"), nullptr;
        if (k.components.present()) {
            const Value& comps = k.components;
            if (!comps.IsList()) return Fail(where + "/components", "expected a list"), nullptr;
            size_t i = 0;
            const bool made = comps.EachItem([&](const Value& c) {
                std::string cw = where + "/components/" + std::to_string(i++);
                // An entry that is no object is given an absent type, so one test below covers a
                // wrong entry, a missing type and a type that is not text.
                const Value typeKey = c.IsObject() ? c.Find("type") : Value();
                if (!typeKey.present() || !typeKey.IsText()) return Fail(cw, "expected a component with a \"type\"");
                const std::string_view type = typeKey.Text();
                const ClassInfoBase* info = ClassInfoBase::Find(type);
                if (!info) return Fail(cw + "/type", "unknown component type \"" + std::string(type) + "\"");
                auto comp = info->Create();
                if (!comp) return Fail(cw + "/type", "component type \"" + std::string(type) + "\" cannot be created");
                // The value's type is checked for every component, but it is applied here only to
                // scripts; Link skips the key for those and treats it as an ordinary field for the
                // others.
                if (const Value enabled = c.Find("enabled"); enabled.present()) {
                    if (!enabled.IsBoolean()) return Fail(cw + "/enabled", "expected true or false");
                    if (Script* sc = AsScript(comp.get())) sc->SetEnabled(enabled.Boolean());
                }
                // The raw pointer has to be taken before Attach moves the component away on the
                // next line. `cw` is given up here, so no error text may use it after this.
                pending_.push_back({comp.get(), c, std::move(cw)});
                o->Attach(std::move(comp));
                return true;
            });
            if (!made) return nullptr;
        }
        if (k.children.present()) {
            const Value& kids = k.children;
            if (!kids.IsList()) return Fail(where + "/children", "expected a list"), nullptr;
            // With `where` at "/objects/0" (10 characters), the third child is built as
            // "/objects/0/children/2" and the text is then cut back to 10. After a fault it is not
            // cut back, which does not matter because the whole build stops.
            const size_t mark = where.size();
            size_t i = 0;
            const bool made = kids.EachItem([&](const Value& kid) {
                where.append("/children/").append(std::to_string(i++));
                if (!Object(kid, where, o, templ)) return false;
                where.resize(mark);
                return true;
            });
            if (!made) return nullptr;
        }
        return o;
    }

    Engine& engine_;
    std::string file_;
    SceneBuild& out_;
    // SceneBuild has no list of template roots, only of all template objects, so the Builder keeps
    // one for looking up "$" paths.
    std::vector<SceneObject*> templateRoots_;
    std::vector<PendingComponent<Value>> pending_;
};

// Walks the object trees without recursion and refuses a file beyond the stated limits before
// anything is built, so the builder's recursion and its memory stay bounded.
template <class Value> std::string CheckSceneLimits(const Value& j) {
    // A list of sibling objects still to be visited, with its nesting depth; the top lists are at
    // depth 1.
    struct Level {
        Value list;
        size_t depth;
    };
    std::vector<Level> todo;
    for (const char* key : {"templates", "objects"})
        if (const Value list = j.Find(key); list.present() && list.IsList()) todo.push_back({list, 1});
    // Running totals over templates and scene objects together, so the limits hold for the file as
    // a whole.
    size_t objects = 0, components = 0;
    std::string over;
    while (!todo.empty() && over.empty()) {
        // Copied, not referenced: pop_back destroys the entry, and the push_back further down may
        // move the vector's storage.
        const Level level = todo.back();
        todo.pop_back();
        // With a limit of 32, a list at depth 32 passes and one at 33 is refused.
        if (level.depth > kMaxSceneDepth)
            return "objects nested deeper than " + std::to_string(kMaxSceneDepth) + " levels";
        level.list.EachItem([&](const Value& o) {
            if (++objects > kMaxSceneObjects) {
                over = "more than " + std::to_string(kMaxSceneObjects) + " objects";
                return false;
            }
            // The entry has already been counted; the fault itself is left to the Builder, which
            // can name its place. Likewise, keys that should be lists but are not are passed over
            // here.
            if (!o.IsObject()) return true;
            if (const Value c = o.Find("components"); c.present() && c.IsList()) components += c.size();
            if (components > kMaxSceneComponents) {
                over = "more than " + std::to_string(kMaxSceneComponents) + " components";
                return false;
            }
            // An empty list is not pushed, so an object at the deepest allowed level may still
            // carry "children": [].
            if (const Value k = o.Find("children"); k.present() && k.IsList() && k.size() > 0)
                todo.push_back({k, level.depth + 1});
            return true;
        });
    }
    return over;
}

// Builds from a tree that is there (parsed, or compiled and checked whole).
template <class Value>
bool BuildFrom(Engine& engine, const Value& j, const std::string& fileName, SceneBuild& out, std::string& error) {
    // The faults up to the limits return before `out` is written to. A file with neither
    // "templates" nor "objects" is valid and gives an empty scene.
    if (!j.IsObject()) {
        error = fileName + ": expected a scene object at the top";
        return false;
    }
    const Value version = j.Find("version");
    if (!version.present() || !version.IsInteger()) {
        error = fileName + ": /version: missing scene file version";
        return false;
    }
    if (version.Int() != kSceneFileVersion) {
        error = fileName + ": /version: unsupported scene file version " + std::to_string(version.Int());
        return false;
    }
    if (std::string over = CheckSceneLimits(j); !over.empty()) {
        error = fileName + ": " + over;
        return false;
    }
    // "levels/Level1.json" gives "Level1". A "name" text in the file replaces it; a name of
    // another type is ignored.
    out.name = std::filesystem::path(fileName).stem().string();
    if (const Value name = j.Find("name"); name.present() && name.IsText()) out.name = std::string(name.Text());
    Builder<Value> b(engine, fileName, out);
    bool ok = true;
    if (const Value templates = j.Find("templates"); templates.present()) ok = b.Objects(templates, "/templates", true);
    // `ok` is tested so that a fault in the templates is not followed by more building, which
    // could overwrite its error text.
    if (const Value objects = j.Find("objects"); ok && objects.present()) ok = b.Objects(objects, "/objects", false);
    // Must come after both lists, since a reference may lead from either one to the other.
    if (ok) ok = b.Link();
    if (!ok) {
        error = b.error;
        // Frees all that was built so far. The Builder's pointers into it are dead from here on,
        // so `b` is not used again.
        out = SceneBuild{};
        return false;
    }
    return true;
}

}  // namespace

bool BuildScene(Engine& engine, std::string_view text, const std::string& fileName, SceneBuild& out, std::string& error,
                std::string_view compiled) {
    // The compiled form, when it is exactly this text's, builds the same scene without a tree.
    // A fault found there is said by the JSON path below, word for word as it always has been.
    if (CompiledValue top; !compiled.empty() && OpenCompiledScene(compiled, text, top)) {
        // A failed try has already cleared its partial objects from `out`, so the parse below
        // starts with nothing left over from it, and the caller's `error` is still untouched.
        std::string ignored;
        if (BuildFrom(engine, top, fileName, out, ignored)) return true;
    }
    // With exceptions off, bad text gives a discarded value instead of a throw. Only then is the
    // text parsed a second time, for the byte position that the exception carries.
    const Json j = Json::parse(text, nullptr, false);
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
    // The views point into `j`, which lives until this returns; the Builder that holds them is
    // gone by then.
    return BuildFrom(engine, JsonValue(&j), fileName, out, error);
}

namespace {
// Recurses through the children and filters nothing, so inactive objects appear too. The library
// keeps an object's keys sorted, so the output has them in alphabetical order, not in the order
// they are set here.
Json DumpObject(const SceneObject& o) {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    Vec3 p = o.position();
    j["position"] = Json::array({p.x, p.y, p.z});
    // Made an array explicitly so that an object without components gives [] and not null; the
    // same goes for the lists of children and roots.
    Json comps = Json::array();
    for (auto& c : o.components()) {
        comps.push_back(c->TypeName());
        // There is one "text" key per object, so if several components have a label text, the last
        // one stands.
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
    // An empty store has to give {}; a default Json would be written as null.
    Json j = Json::object();
    for (auto& [k, v] : store.All()) {
        // A value that is not an int32_t is read as a float, and std::get throws if it is neither.
        // The float is widened to a double, so a stored 0.1f is written as 0.10000000149011612.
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
