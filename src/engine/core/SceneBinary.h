#pragma once
// The compiled form of a scene file: its parsed JSON tree written out in binary by the build
// (tools/scenec, into content/compiled/NAME.scene), so that loading a scene builds the tree
// without lexing text. The JSON file stays the source: a compiled file names the source it was
// made from by its size and hash, and is taken only for exactly that text; anything else (a
// stale file, a damaged one, a newer format) is passed over and the JSON is parsed as before.
//
// Layout (little-endian): "LRSC", format version (u32), source size (u64), source hash (u64),
// tree size (u64), tree hash (u64), then the tree. A value is a tag byte and its data: null,
// false, true; a signed or unsigned integer (8 bytes), a double (its 8 bytes as they are); a
// text, a list or an object: a count (u32), then the bytes, the items, or each key (a text
// without its tag) with its value, in the tree's own key order.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace rt {

constexpr uint32_t kCompiledSceneVersion = 1;

// The hash a compiled scene keeps of its source text and of its own tree.
uint64_t SceneTextHash(std::string_view bytes);

// The compiled form of `tree`, the parse of `source`; false (with `out` empty) for a tree
// that JSON text cannot give (binary values).
bool WriteCompiledScene(const nlohmann::json& tree, std::string_view source, std::string& out);

// The tree of `compiled` when it was made from exactly `source` and is whole; else false.
bool ReadCompiledScene(std::string_view compiled, std::string_view source, nlohmann::json& tree);

}  // namespace rt
