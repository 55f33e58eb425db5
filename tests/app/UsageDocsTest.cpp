// What the program says of its options (--help) is what its manual page and the README's usage
// block say: the same options, none missing on either side.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Fixture.h"

namespace {

using Options = std::set<std::string>;

const std::filesystem::path kSourceDir = std::filesystem::path(TEST_CONTENT_DIR).parent_path();

std::string HelpText() {
    std::string out;
    FILE* p = popen((std::string(GAME_BINARY) + " --help").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// Every long option at the start of an option line of --help ("  -h,--help", "  --dt FLOAT").
Options HelpOptions() {
    Options out;
    std::istringstream in(HelpText());
    const std::regex line(R"(^  (?:-[a-z],)?(--[a-z][a-z-]*)\b.*)");
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_match(l, m, line)) out.insert(m[1]);
    return out;
}

// The options named by the tags of the manual page's OPTIONS section (".B \-\-scene", ".BR \-h
// ", " \-\-help"), its escapes undone.
Options ManualOptions() {
    Options out;
    std::istringstream in(testing_support::ReadFile((kSourceDir / "docs" / "lane-runner.6").string()));
    bool inOptions = false, tag = false;
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(".SH", 0) == 0) inOptions = l == ".SH OPTIONS";
        if (!inOptions) continue;
        if (l == ".TP" || l == ".TQ") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        l = std::regex_replace(l, std::regex(R"(\\-)"), "-");
        for (std::sregex_iterator it(l.begin(), l.end(), option), end; it != end; ++it) out.insert(it->str());
    }
    return out;
}

// Every option the README's usage block (the code block under "## Headless") names.
Options ReadmeOptions() {
    Options out;
    std::istringstream in(testing_support::ReadFile((kSourceDir / "README.md").string()));
    std::string block;
    bool under = false, inside = false;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("## ", 0) == 0) under = l == "## Headless";
        if (!under) continue;
        if (l.rfind("```", 0) == 0) {
            if (inside) break;
            inside = true;
            continue;
        }
        if (inside) block += l + "\n";
    }
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (std::sregex_iterator it(block.begin(), block.end(), option), end; it != end; ++it) out.insert(it->str());
    return out;
}

std::string Listed(const Options& options) {
    std::string out;
    for (const std::string& o : options) out += " " + o;
    return out;
}

TEST(UsageDocsTest, ManualPageAndReadmeNameTheOptionsOfHelp) {
    const Options help = HelpOptions();
    ASSERT_TRUE(help.count("--headless") && help.count("--help") && help.count("--version")) << Listed(help);
    EXPECT_EQ(Listed(ManualOptions()), Listed(help)) << "docs/lane-runner.6 against --help";
    EXPECT_EQ(Listed(ReadmeOptions()), Listed(help)) << "README.md's usage block against --help";
}

}  // namespace
