#pragma once
// The per-class registry of components: how to make one, copy one, set its fields from a scene
// file, find the references it holds, and run its operations by name. Each class declares its
// entry once, next to the class:
//
//   // in the header, inside the class
//   RT_COMPONENT(GameplayScript)
//   // in the .cpp
//   RT_REGISTER(GameplayScript) {
//       c.Field("LevelTime", &GameplayScript::LevelTime);
//       c.Op("ShowGameOver", &GameplayScript::ShowGameOver);
//   }
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/base/Math.h"
#include "engine/core/Routine.h"
#include "engine/base/Value.h"

namespace rt {

using Json = nlohmann::json;

// Resolves references while a scene file is read: object paths from the scene root, and
// templates ("$Name").
class LinkContext {
public:
    virtual ~LinkContext() = default;
    virtual SceneObject* ResolveObject(const std::string& path, std::string& error) = 0;
};

// Visits every reference a component holds, so copies can remap them.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void Visit(SceneObject*& ref) = 0;
    virtual void Visit(Component*& ref) = 0;
};

struct FieldInfo {
    std::string name;
    // Sets the field from JSON; returns an error text, empty on success.
    std::function<std::string(Component&, const Json&, LinkContext&)> apply;
    // Visits the references of the field (empty for plain values).
    std::function<void(Component&, RefVisitor&)> refs;
    // Writes the value for scene dumps (may be empty).
    std::function<Json(const Component&)> dump;
};

struct OpInfo {
    std::string name;
    int id = -1;  // interned operation id
    std::function<void(Component&, const Arg&)> call;
    std::function<Routine(Component&, const Arg&)> routine;  // set for routines started by name
};

// Interned operation names: one id per distinct name across all classes.
int InternOp(std::string_view name);

// The per-frame operations a script class overrides; the engine calls only those.
enum ScriptHook : unsigned { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kHookGui = 8, kHookAll = 15 };

class ClassInfoBase {
public:
    explicit ClassInfoBase(std::string name) : name_(std::move(name)) {}
    unsigned hooks() const { return hooks_; }
    virtual ~ClassInfoBase() = default;
    const std::string& name() const { return name_; }
    virtual std::unique_ptr<Component> Create() const = 0;
    virtual std::unique_ptr<Component> Clone(const Component& c) const = 0;
    virtual bool IsScript() const = 0;

    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
    const OpInfo* FindOp(int id) const;
    const std::vector<OpInfo>& ops() const { return ops_; }

    // Every registered class by name.
    static const ClassInfoBase* Find(std::string_view name);
    static std::vector<const ClassInfoBase*> All();

protected:
    void AddField(FieldInfo f) { fields_.push_back(std::move(f)); }
    void AddOp(OpInfo o);
    static void Register(const ClassInfoBase* info);

protected:
    unsigned hooks_ = kHookAll;

private:
    std::string name_;
    std::vector<FieldInfo> fields_;
    std::vector<OpInfo> ops_;
    std::unordered_map<int, size_t> opById_;
};

// ---- field codecs: JSON to typed fields ----
template <class T, class = void> struct FieldCodec;

#define RT_SIMPLE_CODEC(Type, check, what)                                          \
    template <> struct FieldCodec<Type> {                                           \
        static std::string Read(const Json& j, Type& out, LinkContext&) {           \
            if (!(check)) return "expected " what;                                  \
            out = j.get<Type>();                                                    \
            return {};                                                              \
        }                                                                           \
        static Json Dump(const Type& v) { return Json(v); }                         \
        static void Refs(Type&, RefVisitor&) {}                                     \
        static constexpr bool kHasRefs = false;                                     \
    };
RT_SIMPLE_CODEC(int, j.is_number_integer() || j.is_boolean(), "an integer")
RT_SIMPLE_CODEC(float, j.is_number(), "a number")
RT_SIMPLE_CODEC(double, j.is_number(), "a number")
RT_SIMPLE_CODEC(bool, j.is_boolean() || j.is_number_integer(), "true or false")
RT_SIMPLE_CODEC(std::string, j.is_string(), "a text")
#undef RT_SIMPLE_CODEC

std::string ReadFloats(const Json& j, float* out, int n);

template <> struct FieldCodec<Vec2> {
    static std::string Read(const Json& j, Vec2& v, LinkContext&) { return ReadFloats(j, &v.x, 2); }
    static Json Dump(const Vec2& v) { return Json::array({v.x, v.y}); }
    static void Refs(Vec2&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
template <> struct FieldCodec<Vec3> {
    static std::string Read(const Json& j, Vec3& v, LinkContext&) { return ReadFloats(j, &v.x, 3); }
    static Json Dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void Refs(Vec3&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
template <> struct FieldCodec<Color> {
    static std::string Read(const Json& j, Color& c, LinkContext&) {
        if (j.is_array() && j.size() == 3) { c.a = 1; return ReadFloats(j, &c.r, 3); }
        return ReadFloats(j, &c.r, 4);
    }
    static Json Dump(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void Refs(Color&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
template <> struct FieldCodec<Rect> {
    static std::string Read(const Json& j, Rect& r, LinkContext&) { return ReadFloats(j, &r.x, 4); }
    static Json Dump(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
    static void Refs(Rect&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
// Quaternions are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> {
    static std::string Read(const Json& j, Quat& q, LinkContext&) {
        Vec3 e;
        auto err = ReadFloats(j, &e.x, 3);
        if (err.empty()) q = Quat::Euler(e);
        return err;
    }
    static Json Dump(const Quat& q) { Vec3 e = q.EulerAngles(); return Json::array({e.x, e.y, e.z}); }
    static void Refs(Quat&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Read(const Json& j, E& out, LinkContext&) {
        if (!j.is_number_integer()) return "expected an integer";
        out = static_cast<E>(j.get<int>());
        return {};
    }
    static Json Dump(const E& v) { return Json(static_cast<int>(v)); }
    static void Refs(E&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};

std::string ReadObjectRef(const Json& j, SceneObject*& out, LinkContext& ctx);
std::string ComponentOfType(SceneObject* o, const std::function<Component*(SceneObject*)>& pick,
                            const char* typeName, Component*& out);

template <> struct FieldCodec<SceneObject*> {
    static std::string Read(const Json& j, SceneObject*& out, LinkContext& ctx) { return ReadObjectRef(j, out, ctx); }
    static Json Dump(SceneObject* const& o);
    static void Refs(SceneObject*& v, RefVisitor& vis) { vis.Visit(v); }
    static constexpr bool kHasRefs = true;
};

// A reference to a component: the scene names the object, the field's type picks the component.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Read(const Json& j, T*& out, LinkContext& ctx) {
        SceneObject* o = nullptr;
        auto err = ReadObjectRef(j, o, ctx);
        if (!err.empty()) return err;
        out = nullptr;
        if (!o) return {};
        out = o->GetComponent<T>();
        if (!out) return "object \"" + o->Path() + "\" has no component of the field's type";
        return {};
    }
    static Json Dump(T* const& c) { return c && c->object() ? Json(c->object()->Path()) : Json(); }
    static void Refs(T*& v, RefVisitor& vis) {
        Component* c = v;
        vis.Visit(c);
        v = static_cast<T*>(c);
    }
    static constexpr bool kHasRefs = true;
};

template <class T> struct FieldCodec<std::vector<T>> {
    static std::string Read(const Json& j, std::vector<T>& out, LinkContext& ctx) {
        if (!j.is_array()) return "expected a list";
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto err = FieldCodec<T>::Read(j[i], out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static Json Dump(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Dump(e));
        return a;
    }
    static void Refs(std::vector<T>& v, RefVisitor& vis) {
        for (auto& e : v) FieldCodec<T>::Refs(e, vis);
    }
    static constexpr bool kHasRefs = FieldCodec<T>::kHasRefs;
};

template <class T> class ClassInfo : public ClassInfoBase {
public:
    explicit ClassInfo(std::string name) : ClassInfoBase(std::move(name)) {
        if constexpr (std::is_base_of_v<Script, T>) {
            // A class that does not declare a hook inherits Script's empty one.
            using Hook = void (Script::*)();
            hooks_ = (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0u : unsigned(kHookFixedUpdate)) |
                     (std::is_same_v<decltype(&T::Update), Hook> ? 0u : unsigned(kHookUpdate)) |
                     (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0u : unsigned(kHookLateUpdate)) |
                     (std::is_same_v<decltype(&T::OnGUI), Hook> ? 0u : unsigned(kHookGui));
        }
    }
    std::unique_ptr<Component> Create() const override {
        if constexpr (std::is_abstract_v<T>) return nullptr;
        else return std::make_unique<T>();
    }
    std::unique_ptr<Component> Clone(const Component& c) const override {
        if constexpr (std::is_abstract_v<T> || !std::is_copy_constructible_v<T>) return nullptr;
        else return std::make_unique<T>(static_cast<const T&>(c));
    }
    bool IsScript() const override { return std::is_base_of_v<Script, T>; }

    // A field set from scene files and copied with the object.
    template <class F, class C> ClassInfo& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        FieldInfo f;
        f.name = std::move(name);
        f.apply = [member](Component& c, const Json& j, LinkContext& ctx) {
            return FieldCodec<F>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        if constexpr (FieldCodec<F>::kHasRefs) {
            f.refs = [member](Component& c, RefVisitor& v) { FieldCodec<F>::Refs(static_cast<T&>(c).*member, v); };
        }
        f.dump = [member](const Component& c) { return FieldCodec<F>::Dump(static_cast<const T&>(c).*member); };
        AddField(std::move(f));
        return *this;
    }
    // A field with its own reader, for values that need more than a plain copy.
    ClassInfo& FieldFn(std::string name, std::function<std::string(T&, const Json&, LinkContext&)> read) {
        FieldInfo f;
        f.name = std::move(name);
        f.apply = [read](Component& c, const Json& j, LinkContext& ctx) { return read(static_cast<T&>(c), j, ctx); };
        AddField(std::move(f));
        return *this;
    }
    // Names an operation so delayed calls, messages and buttons can reach it.
    ClassInfo& Op(std::string name, void (T::*fn)()) {
        return AddCall(std::move(name), [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    ClassInfo& Op(std::string name, void (T::*fn)(int)) {
        return AddCall(std::move(name), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(ArgInt(a)); });
    }
    ClassInfo& Op(std::string name, void (T::*fn)(float)) {
        return AddCall(std::move(name), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(ArgFloat(a)); });
    }
    ClassInfo& Op(std::string name, void (T::*fn)(bool)) {
        return AddCall(std::move(name), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(ArgBool(a)); });
    }
    ClassInfo& Op(std::string name, void (T::*fn)(const std::string&)) {
        return AddCall(std::move(name), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(ArgString(a)); });
    }
    ClassInfo& Op(std::string name, void (T::*fn)(SceneObject*)) {
        return AddCall(std::move(name), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(ArgObject(a)); });
    }
    // A routine that can be started by name (or by a message of that name).
    ClassInfo& Op(std::string name, Routine (T::*fn)()) {
        return AddRoutine(std::move(name), [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); });
    }
    ClassInfo& Op(std::string name, Routine (T::*fn)(int)) {
        return AddRoutine(std::move(name), [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(ArgInt(a)); });
    }
    ClassInfo& Op(std::string name, Routine (T::*fn)(float)) {
        return AddRoutine(std::move(name), [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(ArgFloat(a)); });
    }
    // Inherits the fields and operations of a base class registered before.
    template <class B> ClassInfo& Base() {
        const ClassInfoBase& b = B::StaticClass();
        for (auto& f : b.fields()) AddField(f);
        for (auto& o : b.ops()) AddOp(o);
        return *this;
    }
    void RegisterSelf() { Register(this); }

private:
    ClassInfo& AddCall(std::string name, std::function<void(Component&, const Arg&)> fn) {
        OpInfo o;
        o.name = std::move(name);
        o.call = std::move(fn);
        AddOp(std::move(o));
        return *this;
    }
    ClassInfo& AddRoutine(std::string name, std::function<Routine(Component&, const Arg&)> fn) {
        OpInfo o;
        o.name = std::move(name);
        o.routine = std::move(fn);
        AddOp(std::move(o));
        return *this;
    }
};

}  // namespace rt

// Inside the class declaration.
#define RT_COMPONENT(Type)                                                             \
public:                                                                                \
    static const ::rt::ClassInfo<Type>& StaticClass();                                 \
    const ::rt::ClassInfoBase& Class() const override { return StaticClass(); }        \
                                                                                       \
private:

// In the .cpp: the body fills `c`, a ClassInfo<Type>&. The registry name is the class name;
// RT_REGISTER_NAMED gives another (for classes of the same name in two namespaces). Use it
// inside the class's namespace.
#define RT_REGISTER(Type) RT_REGISTER_NAMED(Type, Type, #Type)
#define RT_REGISTER_NAMED(Type, Ident, Name)                                           \
    static void rtDescribe_##Ident(::rt::ClassInfo<Type>& c);                          \
    const ::rt::ClassInfo<Type>& Type::StaticClass() {                                 \
        static ::rt::ClassInfo<Type>* info = [] {                                      \
            auto* i = new ::rt::ClassInfo<Type>(Name);                                 \
            rtDescribe_##Ident(*i);                                                    \
            i->RegisterSelf();                                                         \
            return i;                                                                  \
        }();                                                                           \
        return *info;                                                                  \
    }                                                                                  \
    [[maybe_unused]] static const bool rtRegistered_##Ident = (Type::StaticClass(), true); \
    static void rtDescribe_##Ident(::rt::ClassInfo<Type>& c)
