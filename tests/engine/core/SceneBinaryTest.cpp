/*
 * Checks that a scene compiled to bytes holds exactly what its JSON text holds, and that bytes
 * which don't fit their text are refused. The tests work at three levels: trees written and read
 * back in memory, hand-built byte strings that break the format in one place each, and scenes
 * loaded into an engine by both routes. Trees are compared by SameTree and loaded scenes by their
 * dumps or by Fingerprint, since ordinary equality would miss small differences such as the sign
 * of a zero. The hand-built bytes come from WithHeader, Key and Container, which repeat the file
 * layout and so must change along with the format.
 */
#include "engine/core/SceneBinary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/core/Registry.h"

namespace {

using nlohmann::json;
using testing_support::EngineFixture;
using testing_support::ReadFile;

// The same tree to the bit: each value's type (a signed integer is not an unsigned one), each
// double's bits (-0.0 is not 0.0), each key in its order.
::testing::AssertionResult SameTree(const json& a, const json& b, const std::string& at = "") {
    // The library's own == treats a signed 1, an unsigned 1 and 1.0 as equal, so the kinds are
    // compared before the values. Past this point both sides have the same kind.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name();
    if (a.is_number_float()) {
        // Compared as bits because -0.0 == 0.0 is true for doubles.
        if (std::bit_cast<uint64_t>(a.get<double>()) != std::bit_cast<uint64_t>(b.get<double>()))
            return ::testing::AssertionFailure() << at << ": " << a << " vs " << b;
        return ::testing::AssertionSuccess();
    }
    if (a.is_array() || a.is_object()) {
        // Equal sizes are what let the loop below test only i against its end: j can't run past b.
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << at << ": " << a.size() << " vs " << b.size() << " items";
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            // Builds a path such as "/nested/b/0" for the failure message. key() is asked only of
            // objects, because it throws for an array's iterator.
            const std::string here = at + "/" + (a.is_object() ? i.key() : std::to_string(std::distance(a.begin(), i)));
            if (a.is_object() && i.key() != j.key())
                return ::testing::AssertionFailure() << here << " vs key " << j.key();
            if (auto r = SameTree(*i, *j, here); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    // Strings, booleans, nulls and integers end here. With the kinds already equal, plain
    // comparison is exact for them.
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a << " vs " << b;
    return ::testing::AssertionSuccess();
}

// Reads the names listed under "scenes" in the content folder's scenes.json. If that list is
// absent, get throws on the null value, so the calling test fails instead of looping over nothing.
std::vector<std::string> GameScenes() {
    return json::parse(ReadFile(std::string(TEST_CONTENT_DIR) + "/scenes.json"))["scenes"]
        .get<std::vector<std::string>>();
}

TEST(SceneBinaryTest, GivesBackEveryValueAsParsed) {
    const std::string text = R"({"ints": [0, -1, -9223372036854775808, 9223372036854775807, 18446744073709551615],
        "floats": [0.0, -0.0, 1.5, -2.25e-7, 1e308, 5e-324, 0.1], "texts": ["", "a\"b\\c\n", "√ ü 😀", "\u0000x"],
        "empty": {}, "none": [], "flags": [true, false, null], "nested": {"b": [[[{"z": 1, "a": 2}]]], "a": {}}})";
    const json parsed = json::parse(text);
    std::string compiled;
    ASSERT_TRUE(rt::WriteCompiledScene(parsed, text, compiled));
    json read;
    ASSERT_TRUE(rt::ReadCompiledScene(compiled, text, read));
    EXPECT_TRUE(SameTree(read, parsed));
}

// Values made one after another into one scratch value (as a scene's fields are): each comes
// out as parsed, whatever the scratch held before (a longer list, a list of texts, a text).
TEST(SceneBinaryTest, EachValueMadeIntoAReusedScratchIsAsParsed) {
    // Neighbours differ in kind or length on purpose: four integers, then long and short texts,
    // then a list of one float, and so on down to an empty list and a null. Anything left over
    // from the value before would show up in the next.
    const std::string text = R"({"a": [1, 2, 3, 4], "b": ["long enough to need its own storage", "x"], "c": [0.5],
        "d": "a text longer than a short one", "e": "s", "f": [[1, "t"], {"k": [2]}], "g": 7, "h": {"k": "v"},
        "i": [], "j": null, "k": [["u", 3], "w"]})";
    const json parsed = json::parse(text);
    std::string compiled;
    ASSERT_TRUE(rt::WriteCompiledScene(parsed, text, compiled));
    rt::CompiledValue top;
    ASSERT_TRUE(rt::OpenCompiledScene(compiled, text, top));
    // The keys are copied into strings of their own because a string_view owns no characters.
    std::vector<std::pair<std::string, rt::CompiledValue>> members;
    top.EachMember([&](std::string_view key, rt::CompiledValue v) {
        members.emplace_back(std::string(key), v);
        return true;
    });
    json scratch;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : members) {
            value.ToJson(scratch);
            EXPECT_TRUE(SameTree(scratch, parsed[key], key)) << "pass " << pass;
        }
        // The second pass runs backwards, so a value that followed its left neighbour now follows
        // its right one. For example "c" is made after "b" in the first pass and after "d" in the
        // second.
        std::reverse(members.begin(), members.end());
    }
}

// A compiled file is taken only for the very text it was made from, and only whole.
TEST(SceneBinaryTest, RefusesWhatWasNotMadeFromThisText) {
    const std::string text = R"({"version": 1, "objects": [{"name": "A", "position": [1, 2, 3]}]})";
    std::string good;
    ASSERT_TRUE(rt::WriteCompiledScene(json::parse(text), text, good));
    // Changes one bit of one byte and keeps the length, so a size check alone can't notice it.
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x20);
        return s;
    };
    std::string edited = text;
    // Swaps one letter for another, so the text's length stays the same and only its hash tells
    // the two apart. The next case, with a space added, parses to the same tree but is still
    // another text.
    edited[text.find('A')] = 'B';
    const struct {
        const char* what;
        std::string compiled, source;
    } cases[] = {
        {"the text edited since", good, edited},
        {"the text grown since", good, text + " "},
        {"no compiled bytes", "", text},
        {"only the header", good.substr(0, 40), text},
        {"cut short by a byte", good.substr(0, good.size() - 1), text},
        {"a byte more", good + '\0', text},
        {"a byte of the tree changed", flipped(good.size() - 3), text},
        {"another mark", flipped(0), text},
        {"a newer format", flipped(4), text},
    };
    for (const auto& c : cases) {
        // A refused read must leave the caller's value alone, so it starts as a text that none of
        // the trees here would give.
        json tree = "untouched";
        EXPECT_FALSE(rt::ReadCompiledScene(c.compiled, c.source, tree)) << c.what;
        EXPECT_EQ(tree, "untouched") << c.what;
    }
}

// A tree's bytes under a header that names them and their source rightly, as the build would
// write it: what the hashes cannot catch (a tree written wrongly) the reader's check must.
std::string WithHeader(const std::string& body, const std::string& source) {
    // The order is mark, version, source size, source hash, body size, body hash, then the body
    // itself. Both hashes are worked out from what is passed in, so a spoiled body still gets a
    // matching header.
    std::string out = "LRSC";
    // Copies the value's own bytes, so a field is as wide as the argument's type. The sizes are
    // cast to uint64_t to keep that width fixed whatever size_t is.
    auto put = [&](auto v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(rt::kCompiledSceneVersion);
    put(uint64_t(source.size()));
    put(rt::SceneTextHash(source));
    put(uint64_t(body.size()));
    put(rt::SceneTextHash(body));
    return out + body;
}
std::string Word32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
// A key is its length in four bytes and then its characters, with no terminator: "a" takes five
// bytes.
std::string Key(const std::string& k) { return Word32(uint32_t(k.size())) + k; }
// A container is a tag byte, the number of items, the size of the items in bytes, and then the
// items. sizeOff makes the stated size lie by that much while the real bytes stay as they are.
std::string Container(char tag, uint32_t count, const std::string& items, int sizeOff = 0) {
    return std::string(1, tag) + Word32(count) + Word32(uint32_t(int(items.size()) + sizeOff)) + items;
}

TEST(SceneBinaryTest, RefusesATreeWrittenWrongly) {
    // The source needn't describe the bodies below: the reader ties a body to its source by size
    // and hash, so {"a": null, "b": null} is accepted under the text "{}".
    const std::string source = "{}";
    const char kNull = 0, kText = 6, kList = 7, kObject = 8;
    const std::string a = Key("a") + kNull, b = Key("b") + kNull;
    // Without this passing first, the cases below could all be refused for a wrong header and
    // prove nothing about the tree check.
    ASSERT_TRUE(
        rt::ReadCompiledScene(WithHeader(Container(kObject, 2, a + b), source), source, *std::make_unique<json>()))
        << "the well-made tree the cases below spoil";
    // Each of a and b is 6 bytes (4 for the length, 1 for the key, 1 for the null), so the pair is
    // 12, and the two size cases state 13 and 11. In the list case the inner list states 1 item in
    // 0 bytes; the extra null after it keeps the overrun inside the outer list, so a check against
    // the end of the file alone would miss it. The text case states 9 characters and has 3.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"keys out of order", Container(kObject, 2, b + a)},
        {"a key twice", Container(kObject, 2, a + a)},
        {"a count beyond the items", Container(kObject, 3, a + b)},
        {"a count short of the items", Container(kObject, 1, a + b)},
        {"a size beyond the file", Container(kObject, 2, a + b, 1)},
        {"a size short of the items", Container(kObject, 2, a + b, -1)},
        {"a list's item past its size", Container(kList, 1, Container(kList, 1, std::string(1, kNull), -1) + kNull)},
        {"a text past the end", std::string(1, kText) + Word32(9) + "abc"},
        {"an unknown tag", std::string(1, char(9))},
        {"nothing", ""},
        {"a second value after the tree", std::string(1, kNull) + kNull},
    };
    for (const auto& c : cases) {
        json tree = "untouched";
        EXPECT_FALSE(rt::ReadCompiledScene(WithHeader(c.body, source), source, tree)) << c.what;
        EXPECT_EQ(tree, "untouched") << c.what;
    }
}

// The build's compiled scenes are those of the JSON files as they are now, tree for tree.
TEST(SceneBinaryTest, TheBuildsCompiledScenesMatchTheirSources) {
    for (const std::string& name : GameScenes()) {
        const std::string text = ReadFile(std::string(TEST_CONTENT_DIR) + "/scenes/" + name + ".json");
        const std::string compiled = ReadFile(std::string(TEST_CONTENT_DIR) + "/compiled/" + name + ".scene");
        json tree;
        // Reading checks the compiled file against the JSON text as it is on disk, so an edited
        // scene that wasn't compiled again fails here, before the trees are compared.
        ASSERT_TRUE(rt::ReadCompiledScene(compiled, text, tree))
            << name << ": compiled/" << name << ".scene is missing or stale";
        EXPECT_TRUE(SameTree(tree, json::parse(text))) << name;
    }
}

class CompiledSceneLoadTest : public EngineFixture {};

// Every scene loaded from its compiled form is the scene its JSON gives: the whole tree at load
// and after a second of play.
TEST_F(CompiledSceneLoadTest, EverySceneIsTheSameAsFromItsJson) {
    for (const std::string& name : GameScenes()) {
        const std::string path = std::string(TEST_CONTENT_DIR) + "/scenes/" + name + ".json";
        // First index: 0 for the JSON route, 1 for the compiled one. Second index: 0 at load, 1
        // after play.
        std::string dumps[2][2];
        for (int compiled = 0; compiled < 2; ++compiled) {
            // A new engine for each route, so that nothing from the first load or its second of
            // play reaches the other.
            MakeEngine();
            std::string err;
            if (compiled)
                ASSERT_TRUE(engine().LoadSceneNow(name, err)) << err;
            else
                ASSERT_TRUE(engine().LoadSceneFromJson(ReadFile(path), path, err)) << err;
            dumps[compiled][0] = rt::DumpScene(engine()).dump(1);
            // 50 frames of 0.02 s make the one second; both routes must take the same steps for
            // their dumps to be comparable.
            Frames(50, 0.02f);
            dumps[compiled][1] = rt::DumpScene(engine()).dump(1);
        }
        EXPECT_EQ(dumps[1][0], dumps[0][0]) << name << " at load";
        EXPECT_EQ(dumps[1][1], dumps[0][1]) << name << " after a second";
    }
}

// Compiled bytes of another text are passed over: the scene is the text's.
TEST_F(CompiledSceneLoadTest, AStaleCompiledFormIsPassedOver) {
    // "Old" and "New" are equally long, so the two texts have the same size and the hash has to
    // tell them apart.
    const std::string older = R"({"version": 1, "objects": [{"name": "Old"}]})";
    const std::string text = R"({"version": 1, "objects": [{"name": "New"}]})";
    std::string compiled, err;
    ASSERT_TRUE(rt::WriteCompiledScene(json::parse(older), older, compiled));
    ASSERT_TRUE(engine().LoadSceneFromJson(text, "Test.json", err, compiled)) << err;
    EXPECT_NE(Obj("New"), nullptr);
    EXPECT_EQ(Obj("Old"), nullptr);
}

enum class Mode { kFirst, kSecond, kThird };

// A field of each kind the registry reads, to hold what a scene gives it.
class FieldKinds : public rt::Script {
    RT_COMPONENT(FieldKinds)
public:
    int i = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    rt::Vec2 v2;
    rt::Vec3 v3;
    rt::Color c3, c4;
    rt::Rect r;
    rt::Quat q;
    Mode mode = Mode::kFirst;
    rt::SceneObject* obj = nullptr;
    rt::SceneObject* part = nullptr;
    FieldKinds* peer = nullptr;
    std::vector<float> floats;
    std::vector<std::string> texts;
    std::vector<rt::SceneObject*> objs;
};

// Ties each JSON key to a member. The last test's text uses these same keys, so a renamed key has
// to change in both places.
RT_REGISTER(FieldKinds) {
    c.Field("i", &FieldKinds::i);
    c.Field("f", &FieldKinds::f);
    c.Field("d", &FieldKinds::d);
    c.Field("b", &FieldKinds::b);
    c.Field("s", &FieldKinds::s);
    c.Field("v2", &FieldKinds::v2);
    c.Field("v3", &FieldKinds::v3);
    c.Field("c3", &FieldKinds::c3);
    c.Field("c4", &FieldKinds::c4);
    c.Field("r", &FieldKinds::r);
    c.Field("q", &FieldKinds::q);
    c.Field("mode", &FieldKinds::mode);
    c.Field("obj", &FieldKinds::obj);
    c.Field("part", &FieldKinds::part);
    c.Field("peer", &FieldKinds::peer);
    c.Field("floats", &FieldKinds::floats);
    c.Field("texts", &FieldKinds::texts);
    c.Field("objs", &FieldKinds::objs);
}

// Everything the scene set on its objects and their fields, each float by its bits.
std::string Fingerprint(rt::Engine& engine, const std::vector<std::string>& paths) {
    std::string out;
    auto bits = [&](std::initializer_list<float> fs) {
        for (float v : fs) out += std::to_string(std::bit_cast<uint32_t>(v)) + ",";
        out += " ";
    };
    // A null pointer is written as "none" so that an empty entry in a list keeps its place.
    auto path = [&](const rt::SceneObject* o) { out += (o ? o->Path() : "none") + " "; };
    for (const std::string& p : paths) {
        const rt::SceneObject* o = engine.FindByPath(p);
        // Gives up on the whole print, so a missing object can't pass for one with default values.
        if (!o) return "no " + p;
        out += o->name() + " " + o->tag() + (o->activeSelf() ? " on " : " off ");
        const rt::Vec3 pos = o->localPosition(), scale = o->localScale();
        const rt::Quat rot = o->localRotation();
        bits({pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, rot.w, scale.x, scale.y, scale.z});
        const auto* k = o->GetComponent<FieldKinds>();
        // An object without the component, such as B/C, adds just its name, tag, state and place.
        if (!k) continue;
        out += std::to_string(k->i) + " " + std::to_string(std::bit_cast<uint64_t>(k->d)) + " " + std::to_string(k->b) +
               " " + k->s + " " + std::to_string(int(k->mode)) + (k->enabled() ? " enabled " : " disabled ");
        bits({k->f,    k->v2.x, k->v2.y, k->v3.x, k->v3.y, k->v3.z,    k->c3.r,     k->c3.g, k->c3.b, k->c3.a, k->c4.r,
              k->c4.g, k->c4.b, k->c4.a, k->r.x,  k->r.y,  k->r.width, k->r.height, k->q.x,  k->q.y,  k->q.z,  k->q.w});
        for (float v : k->floats) bits({v});
        for (const std::string& t : k->texts) out += "[" + t + "]";
        path(k->obj);
        path(k->part);
        path(k->peer ? k->peer->object() : nullptr);
        for (const rt::SceneObject* x : k->objs) path(x);
        out += "\n";
    }
    return out;
}

// Built from the compiled bytes, every field of every kind, and each object's place, is what the
// JSON gives, to the bit: numbers that a float cannot hold, -0, integers where floats go.
TEST_F(CompiledSceneLoadTest, FieldsOfEveryKindAreAsFromTheJson) {
    // 16777217 is 2^24 + 1, the first whole number a float can't hold, and it rounds to 16777216.
    // 1e-40 lies below the normal float range and 1e39 above its largest value, and 4294967297 is
    // 2^32 + 1, too big for 32 bits. The scale uses the largest unsigned and the lowest signed
    // 64-bit integers. Both routes must narrow these alike.
    const std::string text = R"({"version": 1, "name": "Kinds",
      "templates": [{"name": "T", "children": [{"name": "Part"}]}],
      "objects": [
        {"name": "A", "tag": "Player", "active": true, "position": [16777217, 0.1, -0.0],
         "rotation": [0, 90, 1e-40], "scale": [18446744073709551615, -9223372036854775808, 3],
         "components": [{"type": "FieldKinds", "enabled": false, "i": -7, "f": 16777217, "d": 0.1, "b": 1,
           "s": "\u221a \"q\"", "v2": [1, 2.5], "v3": [3, 4, 1e39], "c3": [0.5, 0.25, 0.125], "c4": [1, 0, 0, 0.5],
           "r": [1, 2, 3, 4], "q": [10, 20, 30], "mode": 2, "obj": "B/C", "part": "$T/Part", "peer": "B",
           "floats": [0.1, 1e30, -0.0, 7, 4294967297], "texts": ["x", ""], "objs": ["A", null, "B/C"]}]},
        {"name": "B", "active": false, "components": [{"type": "FieldKinds", "i": true, "peer": null}],
         "children": [{"name": "C", "position": [1, 2, 3], "scale": [2, 2, 2]}]}]})";
    std::string compiled;
    ASSERT_TRUE(rt::WriteCompiledScene(json::parse(text), text, compiled));
    const std::vector<std::string> paths{"A", "B", "B/C"};
    std::string prints[2];
    // The text is the same in both rounds; only the compiled bytes handed in with it differ.
    for (int fromCompiled = 0; fromCompiled < 2; ++fromCompiled) {
        MakeEngine();
        std::string err;
        ASSERT_TRUE(engine().LoadSceneFromJson(text, "Kinds.json", err, fromCompiled ? compiled : std::string()))
            << err;
        EXPECT_EQ(engine().sceneName(), "Kinds");
        prints[fromCompiled] = Fingerprint(engine(), paths);
    }
    EXPECT_EQ(prints[1], prints[0]);
    // Equal prints alone would also come from two loads that failed alike, say both giving "no A".
    // This pins the references of A in the order they are printed: obj, part, peer, then the three
    // entries of objs with the null as "none".
    EXPECT_NE(prints[0].find("B/C T/Part B A none B/C"), std::string::npos) << prints[0];
    // A switch given as a number, and a number given as a switch.
    EXPECT_TRUE(Comp<FieldKinds>("A")->b);
    EXPECT_EQ(Comp<FieldKinds>("B")->i, 1);
}

}  // namespace
