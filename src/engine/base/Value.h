#pragma once
// The optional argument of a message or a bound button: nothing, a whole number, a real,
// a text, a flag or a scene object.
#include <string>
#include <variant>

namespace rt {

class SceneObject;

using Arg = std::variant<std::monostate, int, float, std::string, bool, SceneObject*>;

inline int ArgInt(const Arg& a) {
    if (auto p = std::get_if<int>(&a)) return *p;
    if (auto p = std::get_if<float>(&a)) return int(*p);
    if (auto p = std::get_if<bool>(&a)) return *p ? 1 : 0;
    return 0;
}
inline float ArgFloat(const Arg& a) {
    if (auto p = std::get_if<float>(&a)) return *p;
    if (auto p = std::get_if<int>(&a)) return float(*p);
    if (auto p = std::get_if<bool>(&a)) return *p ? 1.0f : 0.0f;
    return 0.0f;
}
inline bool ArgBool(const Arg& a) {
    if (auto p = std::get_if<bool>(&a)) return *p;
    return ArgInt(a) != 0;
}
inline std::string ArgString(const Arg& a) {
    if (auto p = std::get_if<std::string>(&a)) return *p;
    if (auto p = std::get_if<int>(&a)) return std::to_string(*p);
    return {};
}
inline SceneObject* ArgObject(const Arg& a) {
    if (auto p = std::get_if<SceneObject*>(&a)) return *p;
    return nullptr;
}

}  // namespace rt
