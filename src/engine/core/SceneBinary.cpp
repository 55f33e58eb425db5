/*
 * Writes a parsed JSON tree as a header and a body of tagged values, and reads such bytes back
 * only when they match the source text they were made from. The header keeps the size and hash of
 * both the source and the body. Opening compares these, then has a checker walk the whole body,
 * and only then hands out a view that points into the caller's bytes, so those must outlive it.
 * Turning a view into JSON runs no such check itself, so opening comes first.
 */
#include "engine/core/SceneBinary.h"

#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

namespace rt {

namespace {

using Json = nlohmann::json;

// The load and put helpers copy numbers as they lie in memory, with no byte swapping.
static_assert(std::endian::native == std::endian::little, "compiled scenes are read as little-endian");

using V = CompiledValue;
constexpr uint8_t kNull = V::kNull, kFalse = V::kFalse, kTrue = V::kTrue, kSigned = V::kSigned,
                  kUnsigned = V::kUnsigned, kFloat = V::kFloat, kText = V::kText, kList = V::kList,
                  kObject = V::kObject;

constexpr char kMagic[4] = {'L', 'R', 'S', 'C'};
// 4 + 4 + 32 = 40 bytes; the body starts right after them.
constexpr size_t kHeaderBytes = sizeof kMagic + sizeof(uint32_t) + 4 * sizeof(uint64_t);
// Far beyond a scene's nesting (objects at most 32 deep, a few levels each); it bounds the
// recursion of both directions.
constexpr int kMaxDepth = 512;

// Copied rather than read through a cast pointer: after one-byte tags and texts of any length, a
// number can lie at any offset.
uint64_t Load64(const char* p) {
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint32_t Load32(const char* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint64_t DoubleBits(double d) {
    uint64_t v = 0;
    std::memcpy(&v, &d, sizeof v);
    return v;
}
double BitsDouble(uint64_t v) {
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}
void Put64(std::string& out, uint64_t v) {
    char b[8];
    std::memcpy(b, &v, sizeof b);
    out.append(b, sizeof b);
}
void Put32(std::string& out, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, sizeof b);
    out.append(b, sizeof b);
}

// The length comes first and no terminator follows, so a text may hold zero bytes.
bool PutText(std::string& out, const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) return false;
    Put32(out, uint32_t(text.size()));
    out += text;
    return true;
}

// Appends one value, its tag first. A list holding just true becomes the list tag, count 1, size 1
// and the true tag: 1 + 4 + 4 + 1 = 10 bytes. On false, out may hold a half-written value, so the
// caller must drop it.
bool Write(const Json& j, std::string& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (j.type()) {
        case Json::value_t::null: out += char(kNull); return true;
        case Json::value_t::boolean: out += char(j.get<bool>() ? kTrue : kFalse); return true;
        case Json::value_t::number_integer:
            out += char(kSigned);
            // The cast keeps the bit pattern of a negative number, and ToJson casts it back.
            Put64(out, uint64_t(j.get<int64_t>()));
            return true;
        case Json::value_t::number_unsigned:
            out += char(kUnsigned);
            Put64(out, j.get<uint64_t>());
            return true;
        case Json::value_t::number_float:
            out += char(kFloat);
            Put64(out, DoubleBits(j.get<double>()));
            return true;
        case Json::value_t::string: out += char(kText); return PutText(out, j.get_ref<const std::string&>());
        case Json::value_t::array:
        case Json::value_t::object: {
            if (j.size() > std::numeric_limits<uint32_t>::max()) return false;
            out += char(j.is_array() ? kList : kObject);
            Put32(out, uint32_t(j.size()));
            // An offset, not a pointer: writing the items may move the string's storage.
            const size_t sizeAt = out.size();
            Put32(out, 0);  // the size of the items, once they are written
            if (j.is_array()) {
                for (const Json& item : j)
                    if (!Write(item, out, depth + 1)) return false;
            } else {
                // The tree's object is a sorted map, so keys go out ascending, as the checker
                // demands.
                for (auto it = j.begin(); it != j.end(); ++it)
                    if (!PutText(out, it.key()) || !Write(it.value(), out, depth + 1)) return false;
            }
            // The 4 is the size field itself, which isn't counted.
            const size_t bytes = out.size() - sizeAt - 4;
            if (bytes > std::numeric_limits<uint32_t>::max()) return false;
            const auto size32 = uint32_t(bytes);
            std::memcpy(out.data() + sizeAt, &size32, sizeof size32);
            return true;
        }
        case Json::value_t::binary:
        case Json::value_t::discarded: return false;
    }
    return false;
}

// Checks a tree's bytes whole before anything reads them: every tag known, every size within
// its container, each container's items filling exactly its stated bytes, each object's keys
// ascending (so distinct, in the tree's order).
class Checker {
public:
    Checker(const char* at, const char* end) : at_(at), end_(end) {}

    // Steps over one value and leaves at_ just past it. After a false, at_ and end_ stay wherever
    // the check stopped, so the checker can't be used again.
    bool Value(int depth) {
        if (depth > kMaxDepth || at_ == end_) return false;
        const auto tag = uint8_t(*at_++);
        switch (tag) {
            case kNull:
            case kFalse:
            case kTrue: return true;
            case kSigned:
            case kUnsigned:
            case kFloat: return Skip(8);
            case kText: {
                std::string_view text;
                return Text(text);
            }
            case kList:
            case kObject: {
                if (!Has(8)) return false;
                const uint32_t n = Load32(at_), bytes = Load32(at_ + 4);
                at_ += 8;
                // Each item takes at least a byte, so a damaged count never asks for more.
                if (!Has(bytes) || n > bytes) return false;
                const char* const end = at_ + bytes;
                const char* const outer = end_;
                // While the items are checked, the container's end stands in for the outer one, so
                // no nested size can reach beyond its parent.
                end_ = end;
                std::string_view previous;
                for (uint32_t i = 0; i < n; ++i) {
                    if (tag == kObject) {
                        std::string_view key;
                        // Strictly ascending, so a repeated key is refused too; ToJson counts on
                        // this when it adds each key at the end.
                        if (!Text(key) || (i > 0 && !(previous < key))) return false;
                        previous = key;
                    }
                    if (!Value(depth + 1)) return false;
                }
                end_ = outer;
                // Items that stop short fail here: count 1 and size 2 with a lone null leaves one
                // byte over.
                return at_ == end;
            }
            default: return false;
        }
    }

    bool AtEnd() const { return at_ == end_; }

private:
    // Compares with the bytes left, as at_ + n could point past the buffer.
    bool Has(size_t n) const { return size_t(end_ - at_) >= n; }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        at_ += n;
        return true;
    }
    bool Text(std::string_view& text) {
        if (!Has(4)) return false;
        const uint32_t n = Load32(at_);
        at_ += 4;
        if (!Has(n)) return false;
        text = {at_, n};
        at_ += n;
        return true;
    }

    const char* at_;
    const char* end_;
};

}  // namespace

// Four lanes of sixteen bytes a step, each step of a lane one full 64 x 64 -> 128-bit multiply
// folded to 64 bits, so the lanes' multiplies overlap (and the compiler has nothing to spread
// over vector lanes, whose 64-bit multiplies are slower), then the lanes folded into one.
uint64_t SceneTextHash(std::string_view bytes) {
    using Wide = unsigned __int128;
    // Both halves of the product are kept, so the high bits also reach the result.
    auto fold = [](uint64_t a, uint64_t b) {
        const Wide product = Wide(a) * b;
        return uint64_t(product) ^ uint64_t(product >> 64);
    };
    auto mix = [](uint64_t h, uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    };
    // Changing any constant or step here changes the hashes, so scenes compiled earlier would no
    // longer open.
    constexpr uint64_t kKeys[4] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                   0x589965CC75374CC3ull};
    const char* p = bytes.data();
    const size_t n = bytes.size();
    // The length goes into the first lane because the tail is padded with zeros: without it, a
    // one-byte text and the same text with a zero byte added would hash alike.
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ uint64_t(n), 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        0x27D4EB2F165667C5ull};
    size_t i = 0;
    for (; i + 64 <= n; i += 64)
        for (size_t l = 0; l < 4; ++l)
            lane[l] += fold(Load64(p + i + 16 * l) ^ kKeys[l], Load64(p + i + 16 * l + 8) ^ lane[l]);
    uint64_t h = lane[0];
    for (size_t l = 1; l < 4; ++l) h = mix(h, lane[l]);
    // What the 64-byte steps leave goes in by words, then as a tail: 100 bytes make one step, four
    // words and 4 tail bytes.
    for (; i + 8 <= n; i += 8) h = mix(h, Load64(p + i));
    uint64_t tail = 0;
    if (i < n) std::memcpy(&tail, p + i, n - i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 29);
}

// The body is built apart, as the header needs its size and hash. On failure out is left empty.
bool WriteCompiledScene(const Json& tree, std::string_view source, std::string& out) {
    std::string body;
    out.clear();
    if (!Write(tree, body, 0)) return false;
    out.append(kMagic, sizeof kMagic);
    Put32(out, kCompiledSceneVersion);
    Put64(out, uint64_t(source.size()));
    Put64(out, SceneTextHash(source));
    Put64(out, uint64_t(body.size()));
    Put64(out, SceneTextHash(body));
    out += body;
    return true;
}

bool OpenCompiledScene(std::string_view compiled, std::string_view source, CompiledValue& top) {
    if (compiled.size() < kHeaderBytes || std::memcmp(compiled.data(), kMagic, sizeof kMagic) != 0) return false;
    const char* h = compiled.data() + sizeof kMagic;
    const std::string_view body = compiled.substr(kHeaderBytes);
    // The version and sizes are compared before the hashes, so most stale input is refused without
    // hashing either text. Offsets count from the version: source size at 4, source hash at 12,
    // body size at 20, body hash at 28.
    if (Load32(h) != kCompiledSceneVersion || Load64(h + 4) != uint64_t(source.size()) ||
        Load64(h + 20) != uint64_t(body.size()) || Load64(h + 12) != SceneTextHash(source) ||
        Load64(h + 28) != SceneTextHash(body))
        return false;
    Checker checker(body.data(), body.data() + body.size());
    // One value must fill the body exactly; bytes after it are refused. Until this passes, top
    // isn't touched.
    if (!checker.Value(0) || !checker.AtEnd()) return false;
    top = CompiledValue(body.data());
    return true;
}

void CompiledValue::ToJson(Json& out) const {
    switch (kind()) {
        case kNull: out = nullptr; return;
        case kFalse: out = false; return;
        case kTrue: out = true; return;
        case kSigned: out = int64_t(Word(1)); return;
        case kUnsigned: out = Word(1); return;
        case kFloat: out = BitsDouble(Word(1)); return;
        // A text or a list made where one was before (a scratch value made field after field)
        // keeps its storage: no allocation for the text, and the list's items reused.
        case kText:
            if (out.is_string())
                out.get_ref<std::string&>().assign(Text());
            else
                out = std::string(Text());
            return;
        case kList: {
            if (!out.is_array()) out = Json::array();
            auto& list = out.get_ref<Json::array_t&>();
            // Sized before the walk, so the iterator stays valid while each item is filled in
            // place.
            list.resize(size());
            auto item = list.begin();
            EachItem([&](CompiledValue v) {
                v.ToJson(*item++);
                return true;
            });
            return;
        }
        case kObject: {
            // Unlike a list, an object starts afresh, so no key of an earlier value stays behind.
            out = Json::object();
            auto& map = out.get_ref<Json::object_t&>();
            // Keys come ascending, so each goes at the end.
            EachMember([&](std::string_view key, CompiledValue v) {
                // The key is built in place from its view, beside a null value that the next call
                // fills.
                auto it = map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(key),
                                           std::forward_as_tuple());
                v.ToJson(it->second);
                return true;
            });
            return;
        }
        default: return;
    }
}

// A refused scene leaves tree as it was; it is replaced only by a finished one.
bool ReadCompiledScene(std::string_view compiled, std::string_view source, Json& tree) {
    CompiledValue top;
    if (!OpenCompiledScene(compiled, source, top)) return false;
    Json read;
    top.ToJson(read);
    tree = std::move(read);
    return true;
}

}  // namespace rt
