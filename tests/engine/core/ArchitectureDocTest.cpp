// The subsystem table of docs/architecture.md is the order the engine runs its subsystems in.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using Row = std::pair<int, std::string>;  // order, subsystem

// Collects the rows between the two marker lines. A row such as "| 10 | Store |" gives {10,
// "Store"}; header and rule lines have no digits in the first cell, so the pattern passes over
// them. A file that cannot be opened gives no rows.
std::vector<Row> DocumentedSubsystems(const std::string& path) {
    std::ifstream in(path);
    std::vector<Row> rows;
    const std::regex row(R"(^\| (\d+) \| (\w+) \|)");
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "<!-- subsystems -->")
            inTable = true;
        else if (line == "<!-- /subsystems -->")
            break;
        else if (std::smatch m; inTable && std::regex_search(line, m, row))
            rows.emplace_back(std::stoi(m[1]), m[2]);
    }
    return rows;
}

TEST(ArchitectureDocTest, TheSubsystemTableIsTheRegisteredOrder) {
    const std::string doc = std::string(TEST_CONTENT_DIR) + "/../docs/architecture.md";
    const std::vector<Row> documented = DocumentedSubsystems(doc);
    // Stops here on a missing file or missing markers, which would otherwise show up as a
    // confusing difference between two lists.
    ASSERT_FALSE(documented.empty()) << "no subsystem table in " << doc;
    std::vector<Row> registered;
    for (const rt::SubsystemInfo& s : rt::RegisteredSubsystems()) registered.emplace_back(s.order, s.name);
    // Compares order numbers, names and sequence together.
    EXPECT_EQ(documented, registered) << "docs/architecture.md lists the subsystems otherwise than they run";
}

}  // namespace
