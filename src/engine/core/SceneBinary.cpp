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

static_assert(std::endian::native == std::endian::little, "compiled scenes are read as little-endian");

enum Tag : uint8_t { kNull, kFalse, kTrue, kSigned, kUnsigned, kFloat, kText, kList, kObject };

constexpr char kMagic[4] = {'L', 'R', 'S', 'C'};
constexpr size_t kHeaderBytes = sizeof kMagic + sizeof(uint32_t) + 4 * sizeof(uint64_t);
// Far beyond a scene's nesting (objects at most 32 deep, a few levels each); it bounds the
// recursion of both directions.
constexpr int kMaxDepth = 512;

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

bool PutText(std::string& out, const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) return false;
    Put32(out, uint32_t(text.size()));
    out += text;
    return true;
}

bool Write(const Json& j, std::string& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (j.type()) {
        case Json::value_t::null: out += char(kNull); return true;
        case Json::value_t::boolean: out += char(j.get<bool>() ? kTrue : kFalse); return true;
        case Json::value_t::number_integer:
            out += char(kSigned);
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
            if (j.size() > std::numeric_limits<uint32_t>::max()) return false;
            out += char(kList);
            Put32(out, uint32_t(j.size()));
            for (const Json& item : j)
                if (!Write(item, out, depth + 1)) return false;
            return true;
        case Json::value_t::object:
            if (j.size() > std::numeric_limits<uint32_t>::max()) return false;
            out += char(kObject);
            Put32(out, uint32_t(j.size()));
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!PutText(out, it.key()) || !Write(it.value(), out, depth + 1)) return false;
            return true;
        case Json::value_t::binary:
        case Json::value_t::discarded: return false;
    }
    return false;
}

// Builds the tree in place, each text in one piece and each list at its final size.
class Reader {
public:
    Reader(const char* at, const char* end) : at_(at), end_(end) {}

    bool Value(Json& out, int depth) {
        if (depth > kMaxDepth || at_ == end_) return false;
        const auto tag = uint8_t(*at_++);
        switch (tag) {
            case kNull: out = nullptr; return true;
            case kFalse: out = false; return true;
            case kTrue: out = true; return true;
            case kSigned:
                if (!Has(8)) return false;
                out = int64_t(Load64(at_));
                at_ += 8;
                return true;
            case kUnsigned:
                if (!Has(8)) return false;
                out = Load64(at_);
                at_ += 8;
                return true;
            case kFloat:
                if (!Has(8)) return false;
                out = BitsDouble(Load64(at_));
                at_ += 8;
                return true;
            case kText: {
                std::string_view text;
                if (!Text(text)) return false;
                out = std::string(text);
                return true;
            }
            case kList: {
                uint32_t n = 0;
                if (!Count(n)) return false;
                out = Json::array();
                auto& list = out.get_ref<Json::array_t&>();
                list.resize(n);
                for (Json& item : list)
                    if (!Value(item, depth + 1)) return false;
                return true;
            }
            case kObject: {
                uint32_t n = 0;
                if (!Count(n)) return false;
                out = Json::object();
                auto& map = out.get_ref<Json::object_t&>();
                for (uint32_t i = 0; i < n; ++i) {
                    std::string_view key;
                    if (!Text(key)) return false;
                    // Keys come in the tree's order, so each goes at the end; one seen before
                    // is a damaged file.
                    auto it = map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(key),
                                               std::forward_as_tuple());
                    if (map.size() != size_t(i) + 1 || !Value(it->second, depth + 1)) return false;
                }
                return true;
            }
            default: return false;
        }
    }

    bool AtEnd() const { return at_ == end_; }

private:
    bool Has(size_t n) const { return size_t(end_ - at_) >= n; }
    // A count of items, each at least a byte, so a damaged count never asks for more.
    bool Count(uint32_t& n) {
        if (!Has(4)) return false;
        n = Load32(at_);
        at_ += 4;
        return Has(n);
    }
    bool Text(std::string_view& text) {
        uint32_t n = 0;
        if (!Count(n)) return false;
        text = {at_, n};
        at_ += n;
        return true;
    }

    const char* at_;
    const char* end_;
};

}  // namespace

uint64_t SceneTextHash(std::string_view bytes) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(bytes.size());
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        h = (h ^ Load64(bytes.data() + i)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 29);
}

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

bool ReadCompiledScene(std::string_view compiled, std::string_view source, Json& tree) {
    if (compiled.size() < kHeaderBytes || std::memcmp(compiled.data(), kMagic, sizeof kMagic) != 0) return false;
    const char* h = compiled.data() + sizeof kMagic;
    const std::string_view body = compiled.substr(kHeaderBytes);
    if (Load32(h) != kCompiledSceneVersion || Load64(h + 4) != uint64_t(source.size()) ||
        Load64(h + 12) != SceneTextHash(source) || Load64(h + 20) != uint64_t(body.size()) ||
        Load64(h + 28) != SceneTextHash(body))
        return false;
    Reader reader(body.data(), body.data() + body.size());
    Json read;
    if (!reader.Value(read, 0) || !reader.AtEnd()) return false;
    tree = std::move(read);
    return true;
}

}  // namespace rt
