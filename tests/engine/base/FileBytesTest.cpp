// A file's bytes mapped or read: the same bytes and the same verdicts as reading it whole, for
// every kind of path a scene name can lead to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Files.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder made afresh before it and deleted after it. One test reads a
// table of paths through both ReadWholeFile and FileBytes and expects the same verdict and, where
// the read succeeds, the same bytes. The other reuses one FileBytes for several reads, to see that
// nothing of an earlier file stays in its view.
class FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("file-bytes-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "a folder");
    }
    // Runs even when an ASSERT ends the test early.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the caller gets the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path dir_;
};

TEST_F(FileBytesTest, GivesWhatReadingTheWholeFileGives) {
    // The zero byte is added by count, since inside a literal it would end the string there.
    const std::string text =
        std::string("{\"objects\": []}\n") + std::string(70000, 'x') + std::string(1, '\0') + "end";
    struct Case {
        const char* what;
        std::string path;
        // The limit is inclusive: with 5, five bytes are read and six are TooLarge.
        size_t maxBytes;
        rt::FileRead verdict;
    };
    const Case cases[] = {
        {"a file of several pages, with a zero byte in it", Write("scene.json", text), 1 << 20, rt::FileRead::Read},
        {"a file exactly at the limit", Write("exact.json", "12345"), 5, rt::FileRead::Read},
        {"a file a byte over the limit", Write("over.json", "123456"), 5, rt::FileRead::TooLarge},
        {"an empty file", Write("empty.json", ""), 16, rt::FileRead::Read},
        {"no file", (dir_ / "missing.json").string(), 16, rt::FileRead::CannotOpen},
        {"a folder", (dir_ / "a folder").string(), 16, rt::FileRead::CannotRead},
        {"a device that has no size", "/dev/null", 16, rt::FileRead::Read},
    };
    for (const Case& c : cases) {
        std::string whole;
        // An ASSERT, since the view is compared with this result below.
        ASSERT_EQ(rt::ReadWholeFile(c.path, c.maxBytes, whole), c.verdict) << c.what;
        rt::FileBytes bytes;
        EXPECT_EQ(bytes.Read(c.path, c.maxBytes), c.verdict) << c.what;
        if (c.verdict == rt::FileRead::Read) {
            EXPECT_EQ(bytes.view(), whole) << c.what;
        }
    }
}

TEST_F(FileBytesTest, ASecondReadGivesTheSecondFileAlone) {
    // The second file is far shorter, so leftovers of the 9000 bytes would show in the view.
    const std::string first = Write("first.json", std::string(9000, 'a')), second = Write("second.json", "b");
    rt::FileBytes bytes;
    ASSERT_EQ(bytes.Read(first, 1 << 20), rt::FileRead::Read);
    ASSERT_EQ(bytes.Read(second, 1 << 20), rt::FileRead::Read);
    EXPECT_EQ(bytes.view(), "b");
    // A failed read must also drop the "b" held from the read before.
    EXPECT_EQ(bytes.Read((dir_ / "missing.json").string(), 1 << 20), rt::FileRead::CannotOpen);
    EXPECT_TRUE(bytes.view().empty());
}

}  // namespace
