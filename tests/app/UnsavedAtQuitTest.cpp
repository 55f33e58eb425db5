// A disk that stays full to the end: the run does not end as a success, and says how many
// values never reached the file.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "app/Session.h"
#include "engine/store/FullDiskVfs.h"

namespace {

TEST(UnsavedAtQuitTest, ValuesStillPendingAtQuitFailTheHeadlessRunWithTheirCount) {
    struct Case {
        const char* name;
        bool spaceReturns;
        int status;
        std::string error;  // "@" stands for the store's path, "#" for the values still pending
    };
    const Case cases[] = {
        {"the disk stays full", false, 1, "# values could not be saved to @"},
        {"space returns before quit", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::FullDiskVfs shim;
        ASSERT_TRUE(shim.ok());
        testing_support::TempDir dir;
        app::Options options;
        options.headless = true;
        options.dataDir = dir.path();
        options.frames = 3;
        options.logFile = dir.File("log.txt");
        options.contentDir = TEST_CONTENT_DIR;
        app::Session session(options);
        std::string error;
        ASSERT_TRUE(session.Open(error)) << error;
        rt::FullDiskVfs::SetFull(true);
        session.engine().store().SetInt("UserCash", 1258);
        session.engine().store().SetInt("totalLevels", 11);
        session.engine().CommitStore();
        ASSERT_TRUE(session.engine().store().MemoryOnly());
        if (c.spaceReturns) rt::FullDiskVfs::SetFull(false);
        EXPECT_EQ(session.Play(error), c.status);
        // The two values written here and what the menu wrote since.
        const int unsaved = session.engine().store().Pending();
        std::string want = c.error;
        if (size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, dir.File("progress.db"));
        if (size_t at = want.find('#'); at != std::string::npos) want.replace(at, 1, std::to_string(unsaved));
        EXPECT_EQ(c.status == 0 ? std::string() : error, want);
        EXPECT_EQ(unsaved > 0, !c.spaceReturns);
        EXPECT_GE(unsaved, c.spaceReturns ? 0 : 2);
        rt::FullDiskVfs::SetFull(false);
    }
}

}  // namespace
