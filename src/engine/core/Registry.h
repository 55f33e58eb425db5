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

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/base/Math.h"
#include "engine/core/Routine.h"
#include "engine/base/Value.h"

namespace rt {

// Scene files are JSON. This header knows the type only by name, so a script's registration
// compiles without the parser; the files that read JSON themselves include <nlohmann/json.hpp>.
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

    // Every registered class by name. A class is declared at the program's start by its name
    // alone, and its entry (fields, operations) is made the first time it is asked for.
    static const ClassInfoBase* Find(std::string_view name);
    static std::vector<const ClassInfoBase*> All();
    // Declares a class: `name` lives as long as the program (a literal), `make` makes its entry.
    static bool Declare(std::string_view name, const ClassInfoBase& (*make)());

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

// The component as a script, or nullptr: its class's entry says, where a cast would walk the
// class tree and compare type names.
inline Script* AsScript(Component* c) { return c->Class().IsScript() ? static_cast<Script*>(c) : nullptr; }

// ---- field codecs: JSON to typed fields ----
template <class T, class = void> struct FieldCodec;

// Plain values; their readers are in Registry.cpp, beside the parser.
#define RT_PLAIN_CODEC(Type)                                                                                           \
    template <> struct FieldCodec<Type> {                                                                              \
        static std::string Read(const Json& j, Type& out, LinkContext&);                                               \
        static void Refs(Type&, RefVisitor&) {}                                                                        \
        static constexpr bool kHasRefs = false;                                                                        \
    };
RT_PLAIN_CODEC(int)
RT_PLAIN_CODEC(float)
RT_PLAIN_CODEC(double)
RT_PLAIN_CODEC(bool)
RT_PLAIN_CODEC(std::string)
RT_PLAIN_CODEC(Vec2)
RT_PLAIN_CODEC(Vec3)
RT_PLAIN_CODEC(Color)  // [r, g, b] or [r, g, b, a]
RT_PLAIN_CODEC(Rect)   // [x, y, width, height]
RT_PLAIN_CODEC(Quat)   // Euler angles in degrees
#undef RT_PLAIN_CODEC

std::string ReadFloats(const Json& j, float* out, int n);
// true or false only (not 0 or 1), for the "enabled" switch.
std::string ReadSwitch(const Json& j, bool& out);
// The pieces of a list, for readers of lists of any type.
std::string ReadListSize(const Json& j, size_t& n);
const Json& ListItem(const Json& j, size_t i);

// An enum is written as its number (an integer, not true or false).
std::string ReadEnumNumber(const Json& j, int& out);
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Read(const Json& j, E& out, LinkContext&) {
        int v = 0;
        auto err = ReadEnumNumber(j, v);
        if (err.empty()) out = static_cast<E>(v);
        return err;
    }
    static void Refs(E&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};

std::string ReadObjectRef(const Json& j, SceneObject*& out, LinkContext& ctx);

template <> struct FieldCodec<SceneObject*> {
    static std::string Read(const Json& j, SceneObject*& out, LinkContext& ctx) { return ReadObjectRef(j, out, ctx); }
    static void Refs(SceneObject*& v, RefVisitor& vis) { vis.Visit(v); }
    static constexpr bool kHasRefs = true;
};

// A reference to a component: the scene names the object, the field's type picks the component.
template <class T> struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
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
    static void Refs(T*& v, RefVisitor& vis) {
        Component* c = v;
        vis.Visit(c);
        v = static_cast<T*>(c);
    }
    static constexpr bool kHasRefs = true;
};

template <class T> struct FieldCodec<std::vector<T>> {
    static std::string Read(const Json& j, std::vector<T>& out, LinkContext& ctx) {
        size_t n = 0;
        if (auto err = ReadListSize(j, n); !err.empty()) return err;
        out.clear();
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            auto err = FieldCodec<T>::Read(ListItem(j, i), out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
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
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return std::make_unique<T>();
    }
    std::unique_ptr<Component> Clone(const Component& c) const override {
        if constexpr (std::is_abstract_v<T> || !std::is_copy_constructible_v<T>)
            return nullptr;
        else
            return std::make_unique<T>(static_cast<const T&>(c));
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
        return AddRoutine(std::move(name),
                          [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(ArgInt(a)); });
    }
    ClassInfo& Op(std::string name, Routine (T::*fn)(float)) {
        return AddRoutine(std::move(name),
                          [fn](Component& c, const Arg& a) { return (static_cast<T&>(c).*fn)(ArgFloat(a)); });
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
#define RT_COMPONENT(Type)                                                                                             \
public:                                                                                                                \
    static const ::rt::ClassInfo<Type>& StaticClass();                                                                 \
    const ::rt::ClassInfoBase& Class() const override { return StaticClass(); }                                        \
                                                                                                                       \
private:

// In the .cpp: the body fills `c`, a ClassInfo<Type>&. The registry name is the class name;
// RT_REGISTER_NAMED gives another (for classes of the same name in two namespaces). Use it
// inside the class's namespace.
#define RT_REGISTER(Type) RT_REGISTER_NAMED(Type, Type, #Type)
#define RT_REGISTER_NAMED(Type, Ident, Name)                                                                           \
    static void rtDescribe_##Ident(::rt::ClassInfo<Type>& c);                                                          \
    const ::rt::ClassInfo<Type>& Type::StaticClass() {                                                                 \
        static ::rt::ClassInfo<Type>* info = [] {                                                                      \
            auto* i = new ::rt::ClassInfo<Type>(Name);                                                                 \
            rtDescribe_##Ident(*i);                                                                                    \
            i->RegisterSelf();                                                                                         \
            return i;                                                                                                  \
        }();                                                                                                           \
        return *info;                                                                                                  \
    }                                                                                                                  \
    [[maybe_unused]] static const bool rtRegistered_##Ident =                                                          \
        ::rt::ClassInfoBase::Declare(Name, []() -> const ::rt::ClassInfoBase& { return Type::StaticClass(); });        \
    static void rtDescribe_##Ident(::rt::ClassInfo<Type>& c)
