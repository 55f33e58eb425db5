#pragma once
// The compiled form of a scene file: its parsed JSON tree written out in binary by the build
// (tools/scenec, into content/compiled/NAME.scene), so that loading a scene builds its objects
// straight from these bytes, with no text lexed and no tree made. The JSON file stays the
// source: a compiled file names the source it was made from by its size and hash, and is taken
// only for exactly that text; anything else (a stale file, a damaged one, another format) is
// passed over and the JSON is parsed as before.
//
// Layout (little-endian): "LRSC", format version (u32), source size (u64), source hash (u64),
// tree size (u64), tree hash (u64), then the tree. A value is a tag byte and its data: null,
// false, true; a signed or unsigned integer (8 bytes), a double (its 8 bytes as they are); a
// text: its size (u32) and bytes; a list or an object: a count (u32), the size in bytes of what
// follows (u32), then the items, or each key (a text without its tag) with its value, in the
// tree's own key order (ascending, as the parser's map keeps them).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace rt {

constexpr uint32_t kCompiledSceneVersion = 2;

// The hash a compiled scene keeps of its source text and of its own tree.
uint64_t SceneTextHash(std::string_view bytes);

// The compiled form of `tree`, the parse of `source`; false (with `out` empty) for a tree
// that JSON text cannot give (binary values) or too big for the format's sizes.
bool WriteCompiledScene(const nlohmann::json& tree, std::string_view source, std::string& out);

// One value of a compiled scene whose bytes OpenCompiledScene has checked whole (every size
// within the file, every tag known, every object's keys ascending and distinct), so reading it
// needs no further checks. A default one is absent (a key not found).
class CompiledValue {
public:
    enum Kind : uint8_t { kNull, kFalse, kTrue, kSigned, kUnsigned, kFloat, kText, kList, kObject };

    CompiledValue() = default;
    explicit CompiledValue(const char* at) : at_(at) {}

    bool present() const { return at_ != nullptr; }
    Kind kind() const { return Kind(uint8_t(*at_)); }
    bool IsObject() const { return kind() == kObject; }
    bool IsList() const { return kind() == kList; }
    bool IsText() const { return kind() == kText; }
    bool IsBoolean() const { return kind() == kFalse || kind() == kTrue; }
    bool IsInteger() const { return kind() == kSigned || kind() == kUnsigned; }
    bool IsNumber() const { return IsInteger() || kind() == kFloat; }

    bool Boolean() const { return kind() == kTrue; }
    // The number converted as the parser's tree converts its own (get<int>, get<float>).
    int Int() const { return kind() == kSigned ? int(int64_t(Word(1))) : int(Word(1)); }
    float Float() const {
        switch (kind()) {
            case kSigned: return float(int64_t(Word(1)));
            case kUnsigned: return float(Word(1));
            default: {
                double d = 0;
                const uint64_t bits = Word(1);
                std::memcpy(&d, &bits, sizeof d);
                return float(d);
            }
        }
    }
    std::string_view Text() const { return {at_ + 5, Count()}; }

    // The items of a list, or the members of an object.
    uint32_t size() const { return Count(); }
    // `f(item)` for each item of a list in order, until it gives false; false then.
    template <class F> bool EachItem(F&& f) const {
        const char* p = at_ + 9;
        for (uint32_t i = Count(); i > 0; --i) {
            const CompiledValue item(p);
            if (!f(item)) return false;
            p = item.End();
        }
        return true;
    }
    // `f(key, value)` for each member of an object in order, until it gives false.
    template <class F> bool EachMember(F&& f) const {
        const char* p = at_ + 9;
        for (uint32_t i = Count(); i > 0; --i) {
            uint32_t n = 0;
            std::memcpy(&n, p, sizeof n);
            const std::string_view key(p + 4, n);
            const CompiledValue value(p + 4 + n);
            if (!f(key, value)) return false;
            p = value.End();
        }
        return true;
    }
    // The member of an object named `key`; absent when there is none (or this is no object).
    CompiledValue Find(std::string_view key) const {
        CompiledValue found;
        if (!IsObject()) return found;
        EachMember([&](std::string_view k, CompiledValue v) {
            if (k != key) return true;
            found = v;
            return false;
        });
        return found;
    }

    // The value as the parser would have made it, into `out` (whatever it held before).
    void ToJson(nlohmann::json& out) const;

    // Where the bytes after this value begin.
    const char* End() const {
        switch (kind()) {
            case kSigned:
            case kUnsigned:
            case kFloat: return at_ + 9;
            case kText: return at_ + 5 + Count();
            case kList:
            case kObject: {
                uint32_t bytes = 0;
                std::memcpy(&bytes, at_ + 5, sizeof bytes);
                return at_ + 9 + bytes;
            }
            default: return at_ + 1;
        }
    }

private:
    uint32_t Count() const {
        uint32_t n = 0;
        std::memcpy(&n, at_ + 1, sizeof n);
        return n;
    }
    uint64_t Word(size_t offset) const {
        uint64_t v = 0;
        std::memcpy(&v, at_ + offset, sizeof v);
        return v;
    }

    const char* at_ = nullptr;
};

// The tree of `compiled` when it was made from exactly `source` and is whole: `top` then reads
// it (for as long as `compiled` lives). Else false.
bool OpenCompiledScene(std::string_view compiled, std::string_view source, CompiledValue& top);

// The whole tree of `compiled` as the parser makes it, on the same terms; else false with
// `tree` untouched.
bool ReadCompiledScene(std::string_view compiled, std::string_view source, nlohmann::json& tree);

}  // namespace rt
