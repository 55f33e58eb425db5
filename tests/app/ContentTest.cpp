// Where the program looks for its content, and what it says when the content is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "app/App.h"
#include "app/Content.h"

namespace {

// The vectors are compared whole, so the order of the candidates is checked too: the content
// folder beside the program comes first.
TEST(ContentCandidates, BesideTheProgramThenTheInstalledDataFolder) {
    struct Case {
        const char* programDir;
        std::vector<std::string> expected;
    };
    // The second candidate hangs off the parent of the program's folder, with or without a
    // trailing slash: /usr/bin/ gives /usr/share/lane-runner. The root has no parent, so there it
    // stays /share/lane-runner.
    const Case cases[] = {
        {"/home/me/game/build/", {"/home/me/game/build/content", "/home/me/game/share/lane-runner"}},
        {"/usr/bin/", {"/usr/bin/content", "/usr/share/lane-runner"}},
        {"/opt/lr/bin", {"/opt/lr/bin/content", "/opt/lr/share/lane-runner"}},
        {"/", {"/content", "/share/lane-runner"}},  // the web build's packed files
        {"", {"content", "../share/lane-runner"}},  // program folder unknown: the working directory
    };
    for (const Case& c : cases) EXPECT_EQ(app::ContentCandidates(c.programDir), c.expected) << c.programDir;
}

TEST(FindContentDir, TakesAGivenFolderOnlyWhenItHoldsTheSceneList) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.File("empty"));
    std::filesystem::create_directories(dir.File("content"));
    std::ofstream(dir.File("content/scenes.json")) << R"({"version": 1, "scenes": []})";
    std::string found, error;
    EXPECT_TRUE(app::FindContentDir(dir.File("content"), found, error));
    EXPECT_EQ(found, dir.File("content"));
    // Emptied so that the last check can show that neither failed search left a folder in it.
    found.clear();
    EXPECT_FALSE(app::FindContentDir(dir.File("empty"), found, error));
    EXPECT_EQ(error, "no game content in " + dir.File("empty") + " (it holds no scenes.json)");
    EXPECT_FALSE(app::FindContentDir(dir.File("missing"), found, error));
    EXPECT_EQ(error, "no game content in " + dir.File("missing") + " (it holds no scenes.json)");
    EXPECT_EQ(found, "");
}

}  // namespace

namespace {

// Calls app::ParseOptions as a main function would, with "game" as argv[0]. The arguments are
// taken by value because argv needs writable strings that live until the call returns.
bool Parse(std::vector<std::string> args, app::Options& options, bool& done, std::string& error) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    // Pointers are taken only after the insert above, which may move the strings.
    for (auto& a : args) argv.push_back(a.data());
    return app::ParseOptions(int(argv.size()), argv.data(), options, error, done);
}

TEST(ContentOptions, ContentDirAndVersionOnTheCommandLine) {
    app::Options options;
    bool done = false;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--content-dir", "/srv/lr"}, options, done, error)) << error;
    EXPECT_EQ(options.contentDir, "/srv/lr");
    EXPECT_FALSE(done);

    // The version is printed during parsing, so the capture has to start before the call;
    // GetCapturedStdout ends it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Parse({"--version"}, options, done, error)) << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), app::VersionLine() + "\n");
    EXPECT_TRUE(done);
    // rfind from position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(app::VersionLine().rfind("lane-runner ", 0), 0u) << app::VersionLine();
}

}  // namespace
