#include "engine/core/SceneBinary.h"

#include <gtest/gtest.h>

#include <bit>
#include <nlohmann/json.hpp>
#include <string>

#include "Fixture.h"

namespace {

using nlohmann::json;
using testing_support::EngineFixture;
using testing_support::ReadFile;

// The same tree to the bit: each value's type (a signed integer is not an unsigned one), each
// double's bits (-0.0 is not 0.0), each key in its order.
::testing::AssertionResult SameTree(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name();
    if (a.is_number_float()) {
        if (std::bit_cast<uint64_t>(a.get<double>()) != std::bit_cast<uint64_t>(b.get<double>()))
            return ::testing::AssertionFailure() << at << ": " << a << " vs " << b;
        return ::testing::AssertionSuccess();
    }
    if (a.is_array() || a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << at << ": " << a.size() << " vs " << b.size() << " items";
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            const std::string here = at + "/" + (a.is_object() ? i.key() : std::to_string(std::distance(a.begin(), i)));
            if (a.is_object() && i.key() != j.key())
                return ::testing::AssertionFailure() << here << " vs key " << j.key();
            if (auto r = SameTree(*i, *j, here); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a << " vs " << b;
    return ::testing::AssertionSuccess();
}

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

// A compiled file is taken only for the very text it was made from, and only whole.
TEST(SceneBinaryTest, RefusesWhatWasNotMadeFromThisText) {
    const std::string text = R"({"version": 1, "objects": [{"name": "A", "position": [1, 2, 3]}]})";
    std::string good;
    ASSERT_TRUE(rt::WriteCompiledScene(json::parse(text), text, good));
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x20);
        return s;
    };
    std::string edited = text;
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
        json tree = "untouched";
        EXPECT_FALSE(rt::ReadCompiledScene(c.compiled, c.source, tree)) << c.what;
        EXPECT_EQ(tree, "untouched") << c.what;
    }
}

// The build's compiled scenes are those of the JSON files as they are now, tree for tree.
TEST(SceneBinaryTest, TheBuildsCompiledScenesMatchTheirSources) {
    for (const std::string& name : GameScenes()) {
        const std::string text = ReadFile(std::string(TEST_CONTENT_DIR) + "/scenes/" + name + ".json");
        const std::string compiled = ReadFile(std::string(TEST_CONTENT_DIR) + "/compiled/" + name + ".scene");
        json tree;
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
        std::string dumps[2][2];
        for (int compiled = 0; compiled < 2; ++compiled) {
            MakeEngine();
            std::string err;
            if (compiled)
                ASSERT_TRUE(engine().LoadSceneNow(name, err)) << err;
            else
                ASSERT_TRUE(engine().LoadSceneFromJson(ReadFile(path), path, err)) << err;
            dumps[compiled][0] = rt::DumpScene(engine()).dump(1);
            Frames(50, 0.02f);
            dumps[compiled][1] = rt::DumpScene(engine()).dump(1);
        }
        EXPECT_EQ(dumps[1][0], dumps[0][0]) << name << " at load";
        EXPECT_EQ(dumps[1][1], dumps[0][1]) << name << " after a second";
    }
}

// Compiled bytes of another text are passed over: the scene is the text's.
TEST_F(CompiledSceneLoadTest, AStaleCompiledFormIsPassedOver) {
    const std::string older = R"({"version": 1, "objects": [{"name": "Old"}]})";
    const std::string text = R"({"version": 1, "objects": [{"name": "New"}]})";
    std::string compiled, err;
    ASSERT_TRUE(rt::WriteCompiledScene(json::parse(older), older, compiled));
    ASSERT_TRUE(engine().LoadSceneFromJson(text, "Test.json", err, compiled)) << err;
    EXPECT_NE(Obj("New"), nullptr);
    EXPECT_EQ(Obj("Old"), nullptr);
}

}  // namespace
