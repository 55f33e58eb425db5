// Tests of the progress store (src/engine/store/Store.h) on real SQLite files.
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/FullDiskVfs.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Helpers

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, without an error. Tests that compare
    // the result with earlier bytes therefore also check that the file exists, or compare with
    // text that is not empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file: with the truncation, writing back a shorter prefix of a file's own
// bytes really shortens it, which is how the damage cases cut a store. Binary mode and the
// explicit length let NUL bytes through.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The seed fixes the bytes, since the standard defines the output of mt19937, so a damage case
// builds the same garbage on every run and a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xff);
    return s;
}

// Each comparison is a bool added as 0 or 1, so the sum is the number of lines at that level.
size_t CountLevel(const Log& log, LogLevel level) {
    size_t n = 0;
    for (const auto& l : log.Lines()) n += l.level == level;
    return n;
}

// Serves as the failure message of checks on the log: one entry per line, led by a letter for its
// level, so that a wrong line count shows which lines were there.
std::string Dump(const Log& log) {
    std::string s;
    for (const auto& l : log.Lines())
        s += (l.level == LogLevel::Error ? "E: " : l.level == LogLevel::Warning ? "W: " : "I: ") + l.text + "\n";
    return s;
}

// Compares floats more strictly than == does: -0.0f == 0.0f holds, while their bits are 0x80000000
// and 0. Round trips and defaults are checked through it wherever the sign of zero or the last bit
// matters.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A raw sqlite3 connection of the test's own, beside the store's.
class RawDb {
public:
    // By default the file is created when it is missing, which the cases that build a foreign
    // database rely on. The result is kept for ok() rather than thrown.
    explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        rc_ = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    }
    // Runs whether or not the open succeeded, because SQLite usually hands back a handle even on
    // failure and that one must be closed too; closing null does nothing. When this is the last
    // connection to a WAL database, closing also copies the log into the file and removes it,
    // unless the connection was told not to.
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3* get() const { return db_; }
    // Runs several statements separated by semicolons and stops at the first that fails, so one
    // call can open a transaction and write in it. The returned code then belongs to the failing
    // statement.
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string Error() const { return sqlite3_errmsg(db_); }
    // First column of the first row as text ("" when no row or on error).
    std::string Text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            // The text belongs to the statement and dies with it, so it is copied before
            // sqlite3_finalize. A NULL column gives a null pointer and leaves the result empty.
            // Finalizing is also right when preparing failed, as the statement is then null.
            const unsigned char* t = sqlite3_column_text(st, 0);
            if (t) out = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(st);
        return out;
    }
    // Meant for counts and other values that are not negative. The leading zero makes an empty
    // text, from a missing row or an error, read as 0 instead of throwing; "42" becomes "042",
    // which is still 42 in base ten.
    int64_t Int(const std::string& sql) { return std::stoll("0" + Text(sql)); }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Makes a valid store at `path` holding `n` int keys "key-xx...x<i>" = i and "float" = 1.5f.
void MakeValidStore(const std::string& path, int n) {
    // Declared before the store and so destroyed after it: the store holds this address and its
    // destructor still commits what is pending.
    Log log;
    Store s(path, &log);
    // The padding makes each key at least 4 + 40 + 1 = 45 bytes long. With n = 300 the keys alone
    // take 13,500 bytes, more than three pages of 4096, so cases that cut or overwrite single
    // pages have pages to hit.
    for (int i = 0; i < n; ++i) s.SetInt("key-" + std::string(40, 'x') + std::to_string(i), i);
    s.SetFloat("float", 1.5f);
    // A failed ASSERT leaves this helper, not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(s.Commit());
    ASSERT_TRUE(log.Lines().empty()) << Dump(log);
}

// A fresh directory per test, removed afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated buffer, which
        // std::string::data() provides. The directory's name is known only after the call, hence
        // dir_ is set below it. If this fails, gtest does not run the test body.
        std::string tmpl = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/progress.db";
    }
    void TearDown() override {
        std::error_code ec;
        // Some tests leave the directory read-only, and entries cannot be deleted from such a
        // directory by an ordinary user, so the owner's rights come back before the removal. Both
        // calls report through ec, because an exception from here would hide the test's own
        // result.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
    std::string path_;
};

// ---------------------------------------------------------------------------------------------
// Reads, writes, defaults, conversions

TEST_F(StoreTest, EmptyPathIsMemoryOnlyAndSilent) {
    Log log;
    Store s("", &log);
    EXPECT_TRUE(s.MemoryOnly());
    s.SetInt("a", 7);
    s.SetFloat("b", 2.5f);
    EXPECT_EQ(s.GetInt("a"), 7);
    EXPECT_EQ(s.GetFloat("b"), 2.5f);
    // Without a file there is nothing to save to: writes do not make the store dirty and Commit
    // reports false. No log line appears because an empty path is a request for memory only, not a
    // failure.
    EXPECT_FALSE(s.Dirty());
    EXPECT_FALSE(s.Commit());
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    EXPECT_TRUE(s.SetAsidePath().empty());
}

TEST_F(StoreTest, MissingKeysReadDefaults) {
    Log log;
    Store s(path_, &log);
    EXPECT_FALSE(s.MemoryOnly());
    EXPECT_EQ(s.GetInt("nope"), 0);
    // Compared by bits so that a default of -0.0f would be noticed; a plain comparison takes it
    // for 0.0f.
    EXPECT_EQ(Bits(s.GetFloat("nope")), Bits(0.0f));
    EXPECT_EQ(s.GetInt("nope", -5), -5);
    EXPECT_EQ(s.GetFloat("nope", 4.25f), 4.25f);
    // Reading a missing key, even with a default given, must not create it.
    EXPECT_FALSE(s.HasKey("nope"));
    EXPECT_TRUE(s.All().empty());
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
}

TEST_F(StoreTest, WritesAreVisibleAtOnceAndInKeyOrder) {
    Store s(path_);
    s.SetInt("b", 2);
    EXPECT_EQ(s.GetInt("b"), 2);
    EXPECT_TRUE(s.HasKey("b"));
    // Written after "b" but expected first below: All() is ordered by key, not by time of writing.
    s.SetFloat("a", 0.5f);
    EXPECT_EQ(s.GetFloat("a"), 0.5f);
    s.SetInt("b", 3);
    EXPECT_EQ(s.GetInt("b"), 3);
    ASSERT_EQ(s.All().size(), 2u);
    EXPECT_EQ(s.All().begin()->first, "a");
    EXPECT_TRUE(std::holds_alternative<float>(s.All().at("a")));
    EXPECT_TRUE(std::holds_alternative<int32_t>(s.All().at("b")));
}

// A handle resolved before its key holds anything, and one resolved after: both read and write
// the same value as the name does, through commits and the other type.
TEST_F(StoreTest, HandlesReadAndWriteAsTheNameDoes) {
    Log log;
    {
        Store s(path_, &log);
        s.SetInt("cash", 5);
        // One key has no value yet and the other has one. Resolving "speed" gives a valid handle
        // without creating the key, as HasKey shows two lines on.
        const Store::Handle before = s.Resolve("speed"), after = s.Resolve("cash");
        EXPECT_EQ(s.Resolve("speed").valid(), true);
        EXPECT_EQ(s.GetFloat(before, 2.5f), 2.5f) << "no value yet: the default";
        EXPECT_FALSE(s.HasKey("speed"));
        s.SetFloat(before, 12.5f);
        EXPECT_EQ(s.GetFloat("speed"), 12.5f);
        s.SetFloat("speed", 3.0f);
        EXPECT_EQ(s.GetFloat(before), 3.0f) << "a write by name shows through the handle";
        EXPECT_EQ(s.GetInt(before), 3) << "and converts as by name";
        EXPECT_EQ(s.GetInt(after), 5);
        s.SetInt(after, 6);
        EXPECT_EQ(s.GetInt("cash"), 6);
        EXPECT_TRUE(s.Dirty());
        ASSERT_TRUE(s.Commit());
        s.SetInt(after, 6);
        EXPECT_FALSE(s.Dirty()) << "the value the file holds is no write";
        // Refused as by name: the committed 3.0f stays and one line goes to the log, the single
        // line counted at the end of this block.
        s.SetFloat(before, std::numeric_limits<float>::infinity());
        EXPECT_EQ(s.GetFloat("speed"), 3.0f) << "non-finite values are refused";

        // A default-made handle names no key. Reads through it give the caller's default, writes
        // through it vanish without a log line, and All() keeps its two entries, "cash" and
        // "speed".
        const Store::Handle none;
        EXPECT_FALSE(none.valid());
        EXPECT_EQ(s.GetInt(none, 9), 9);
        s.SetInt(none, 1);
        s.SetFloat(none, 1.0f);
        EXPECT_EQ(s.All().size(), 2u) << "a handle naming no key writes nothing";
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);  // the refused value
    }
    // Opened after the block above has closed the first store, so these values come from the file.
    Store s(path_);
    EXPECT_EQ(s.GetInt("cash"), 6);
    EXPECT_EQ(s.GetFloat(s.Resolve("speed")), 3.0f);
}

// One stored value and what each getter must make of it. The name is also the key, so names must
// differ or a later case would overwrite an earlier one.
struct ConversionCase {
    const char* name;
    Store::Value stored;
    int32_t asInt;
    float asFloat;
};

TEST_F(StoreTest, ReadingTheOtherTypeConverts) {
    const int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // The edges come from the two formats. A float has 24 significant bits, so 16777217 falls
    // halfway between two floats and rounds to the even one, 16777216. The int maximum 2147483647
    // rounds up to 2147483648.0f, which no longer fits an int32_t; casting such a float is
    // undefined in C++, so reading it as an int has to clamp. The minimum, -2^31, is a power of
    // two and converts exactly both ways.
    const ConversionCase cases[] = {
        {"int 7", int32_t(7), 7, 7.0f},
        {"int -7", int32_t(-7), -7, -7.0f},
        {"int 2^24+1 rounds to nearest float", int32_t(16777217), 16777217, 16777216.0f},
        {"int max", kMax, kMax, 2147483648.0f},
        {"int min", kMin, kMin, -2147483648.0f},
        {"float 3.7 truncates", 3.7f, 3, 3.7f},
        {"float -3.7 truncates toward zero", -3.7f, -3, -3.7f},
        {"float 0.99", 0.99f, 0, 0.99f},
        {"float -0.0", -0.0f, 0, -0.0f},
        {"float 1e10 clamps", 1e10f, kMax, 1e10f},
        {"float -1e10 clamps", -1e10f, kMin, -1e10f},
        {"float 2^31 clamps", 2147483648.0f, kMax, 2147483648.0f},
        {"float -2^31 is exact", -2147483648.0f, kMin, -2147483648.0f},
        {"float max clamps", std::numeric_limits<float>::max(), kMax, std::numeric_limits<float>::max()},
    };
    // Kept in memory, so this checks the conversion alone, with no file format in between.
    Store s("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (const int32_t* i = std::get_if<int32_t>(&c.stored))
            s.SetInt(c.name, *i);
        else
            s.SetFloat(c.name, std::get<float>(c.stored));
        EXPECT_EQ(s.GetInt(c.name), c.asInt);
        // By bits, because the case of -0.0f would pass a plain comparison even if the sign were
        // lost.
        EXPECT_EQ(Bits(s.GetFloat(c.name)), Bits(c.asFloat));
    }
}

TEST_F(StoreTest, WritingTheOtherTypeReplacesTheType) {
    {
        // Both directions are written before a single commit: "k" goes from int to float and "j"
        // from float to int. The types are checked after reopening, since the file has to carry
        // the last type as well as the last value.
        Store s(path_);
        s.SetInt("k", 5);
        s.SetFloat("k", 2.5f);
        s.SetFloat("j", 1.0f);
        s.SetInt("j", 9);
        ASSERT_TRUE(s.Commit());
    }
    Store s(path_);
    ASSERT_TRUE(std::holds_alternative<float>(s.All().at("k")));
    EXPECT_EQ(s.GetFloat("k"), 2.5f);
    ASSERT_TRUE(std::holds_alternative<int32_t>(s.All().at("j")));
    EXPECT_EQ(s.GetInt("j"), 9);
}

// ---------------------------------------------------------------------------------------------
// Across close and reopen

struct RoundTripCase {
    const char* name;
    std::string key;
    Store::Value value;
};

std::vector<RoundTripCase> RoundTripCases() {
    using L = std::numeric_limits<float>;
    // Keys must be distinct, as the test compares the number of loaded entries with the number of
    // cases. The ints and floats sit at the ends of their ranges or where a decimal detour would
    // lose bits, such as 0.1f and the smallest denormal. The key with the embedded NUL is given
    // its length, 10, because a plain literal would end after "nul". The last key is not valid
    // UTF-8 and must come back byte for byte.
    return {
        {"int zero", "zero", int32_t(0)},
        {"int -1", "minus one", int32_t(-1)},
        {"int32 max", "max", std::numeric_limits<int32_t>::max()},
        {"int32 min", "min", std::numeric_limits<int32_t>::min()},
        {"float 0.1", "tenth", 0.1f},
        {"float 1/3", "third", 1.0f / 3.0f},
        {"float -0.0", "negative zero", -0.0f},
        {"float integral 3.0 stays a float", "three", 3.0f},
        {"float max", "fmax", L::max()},
        {"float lowest", "flowest", L::lowest()},
        {"float min normal", "fmin", L::min()},
        {"float denormal min", "fdenorm", L::denorm_min()},
        {"float 2^24+1 neighbour", "fbig", 16777218.0f},
        {"float pi", "pi", 3.14159265f},
        {"empty key", "", int32_t(11)},
        {"unicode key", "höchste Punktzahl ★ 🏁 得点 — ключ", int32_t(12)},
        {"quotes", "it's \"quoted\" `back`", int32_t(13)},
        {"sql meta characters", "'; DROP TABLE x;--", int32_t(14)},
        {"sql meta on our table", "'); DROP TABLE progress; --", int32_t(15)},
        {"like wildcards and placeholders", "%_?1 :a @b $c *", 1.25f},
        {"control characters", "tab\there\nnewline\\backslash", int32_t(16)},
        {"embedded NUL", std::string("nul\0inside", 10), int32_t(17)},
        {"very long key", std::string(100000, 'k') + "end", int32_t(18)},
        {"invalid UTF-8 bytes", "\xff\xfe\x80", int32_t(19)},
    };
}

TEST_F(StoreTest, ValuesSurviveCloseAndReopenBitExact) {
    const auto cases = RoundTripCases();
    {
        Log log;
        Store s(path_, &log);
        for (const auto& c : cases) {
            if (const int32_t* i = std::get_if<int32_t>(&c.value))
                s.SetInt(c.key, *i);
            else
                s.SetFloat(c.key, std::get<float>(c.value));
        }
        EXPECT_TRUE(s.Dirty());
        ASSERT_TRUE(s.Commit());
        EXPECT_FALSE(s.Dirty());
        EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    }
    // A second log, so that a complaint about reading is not mixed up with one about writing.
    Log log;
    Store s(path_, &log);
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    EXPECT_FALSE(s.MemoryOnly());
    EXPECT_EQ(s.All().size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s.HasKey(c.key));
        const Store::Value& got = s.All().at(c.key);
        // The type is compared before the value, because the getters convert: a float 3.0f that
        // came back as the int 3 would still pass GetFloat.
        ASSERT_EQ(got.index(), c.value.index());
        if (const int32_t* i = std::get_if<int32_t>(&c.value))
            EXPECT_EQ(s.GetInt(c.key), *i);
        else
            EXPECT_EQ(Bits(s.GetFloat(c.key)), Bits(std::get<float>(c.value)));
    }
    // The keys with SQL in them dropped nothing.
    RawDb raw(path_);
    // Counted through a separate connection. If a key had been run as SQL the table would be gone,
    // the query would fail and Int would give 0 instead of the number of cases.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM progress"), int64_t(cases.size()));
}

TEST_F(StoreTest, FileIsWalWithSchemaVersion) {
    {
        Store s(path_);
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Commit());
    }
    RawDb raw(path_);
    // SQLite records WAL mode in the file itself, so a new connection that asks for nothing
    // special still reports it.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Int("PRAGMA user_version"), 1);
    // SQLite's default for application_id is 0, so a value other than 0 shows that the store
    // marked the file as its own.
    EXPECT_NE(raw.Int("PRAGMA application_id"), 0);
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM progress WHERE key = 'a'"), "integer");
}

TEST_F(StoreTest, EmptyFileIsANewStore) {
    // An existing file of zero bytes, not a missing one. SQLite reads it as an empty database, so
    // it counts as new and must not be set aside as damaged.
    WriteBytes(path_, "");
    {
        Log log;
        Store s(path_, &log);
        EXPECT_TRUE(log.Lines().empty()) << Dump(log);
        EXPECT_TRUE(s.SetAsidePath().empty());
        EXPECT_FALSE(s.MemoryOnly());
        s.SetInt("a", 3);
        ASSERT_TRUE(s.Commit());
    }
    Store s(path_);
    EXPECT_EQ(s.GetInt("a"), 3);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

// ---------------------------------------------------------------------------------------------
// Commit batching

TEST_F(StoreTest, NothingReachesTheFileBeforeCommit) {
    Log log;
    Store s(path_, &log);
    // Opened while the store is open, this connection sees committed rows only, which makes it the
    // witness for what has reached the file.
    RawDb raw(path_);
    ASSERT_TRUE(raw.ok());
    EXPECT_FALSE(s.Dirty());
    for (int i = 0; i < 200; ++i) s.SetInt("k" + std::to_string(i), i);
    s.SetFloat("f", 0.75f);
    EXPECT_TRUE(s.Dirty());
    EXPECT_EQ(s.GetInt("k150"), 150);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM progress"), 0);

    ASSERT_TRUE(s.Commit());
    EXPECT_FALSE(s.Dirty());
    // The 200 ints and the one float.
    EXPECT_EQ(raw.Int("SELECT count(*) FROM progress"), 201);
    EXPECT_EQ(raw.Int("SELECT value FROM progress WHERE key = 'k199'"), 199);

    // One transaction: 201 rows written one per transaction would append at least one
    // page-sized WAL frame each; one transaction appends only the few pages it touched.
    const auto walSize = fs::file_size(path_ + "-wal");
    const auto pageSize = uint64_t(raw.Int("PRAGMA page_size"));
    // A WAL frame is one page plus a 24-byte header. With pages of 4096 bytes the limit is 20 *
    // 4120 = 82,400 bytes, while 201 separate commits would append at least 201 * 4120 = 828,120,
    // so the two ways of writing are far apart.
    EXPECT_LT(walSize, 20 * (pageSize + 24)) << "WAL holds " << walSize << " bytes";

    // An unchanged value is no write.
    s.SetInt("k5", 5);
    EXPECT_FALSE(s.Dirty());
    EXPECT_TRUE(s.Commit());  // nothing pending: nothing to do
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
}

TEST_F(StoreTest, DestructorCommitsWhatIsPending) {
    {
        Store s(path_);
        // No Commit call follows: leaving the block runs the destructor, and the next store must
        // find the value.
        s.SetInt("late", 42);
    }
    Store s(path_);
    EXPECT_EQ(s.GetInt("late"), 42);
}

// ---------------------------------------------------------------------------------------------
// Non-finite floats

TEST_F(StoreTest, NonFiniteFloatsAreRefusedOncePerKey) {
    Log log;
    {
        Store s(path_, &log);
        s.SetFloat("speed", 12.5f);
        ASSERT_TRUE(s.Commit());
        // Four bad values go to each of two keys, one that holds a value and one that does not.
        // That makes eight refused writes but only two warnings, one per key.
        const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::signaling_NaN()};
        for (float f : bad) {
            s.SetFloat("speed", f);
            EXPECT_EQ(s.GetFloat("speed"), 12.5f);
            s.SetFloat("fresh", f);
            EXPECT_FALSE(s.HasKey("fresh"));
        }
        // A refused write leaves nothing pending, so the value committed above still matches the
        // file.
        EXPECT_FALSE(s.Dirty());
        EXPECT_EQ(CountLevel(log, LogLevel::Warning), 2u) << Dump(log);  // one per key
        EXPECT_EQ(CountLevel(log, LogLevel::Error), 0u) << Dump(log);
        EXPECT_EQ(log.Lines().size(), 2u) << Dump(log);
    }
    Store s(path_);
    EXPECT_EQ(s.GetFloat("speed"), 12.5f);
    EXPECT_FALSE(s.HasKey("fresh"));
}

// ---------------------------------------------------------------------------------------------
// Damaged files: moved aside byte for byte, defaults, one error line

struct DamageCase {
    const char* name;
    // Puts the damaged file at `path` (the directory holds nothing else).
    std::function<void(const std::string& path)> make;
};

// gtest finds this by the type's namespace, so it must stay beside DamageCase. Without it a
// failing case is printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void Overwrite(const std::string& path, size_t offset, const std::string& bytes) {
    std::string b = ReadBytes(path);
    // The replaced range must lie inside the file, which keeps its size the same; otherwise the
    // helper returns with the file untouched. A case that should corrupt a page must not turn into
    // one that grows the file.
    ASSERT_GE(b.size(), offset + bytes.size());
    b.replace(offset, bytes.size(), bytes);
    WriteBytes(path, b);
}

std::vector<DamageCase> DamageCases() {
    // The cases run from files that are no database, through stores that were cut or scribbled
    // over, to intact databases that are not a store this code can read. They all get the same
    // treatment, so a new kind of damage needs only an entry here.
    return {
        {"random bytes", [](const std::string& p) { WriteBytes(p, RandomBytes(8192, 1)); }},
        {"short text", [](const std::string& p) { WriteBytes(p, "these are my saved games\n"); }},
        {"one byte", [](const std::string& p) { WriteBytes(p, "x"); }},
        {"sqlite header then garbage",
         [](const std::string& p) { WriteBytes(p, std::string("SQLite format 3\0", 16) + RandomBytes(4080, 2)); }},
        {"truncated to 100 bytes",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             // 100 bytes is the length of SQLite's database header, so the header is complete and
             // everything it describes is missing.
             WriteBytes(p, ReadBytes(p).substr(0, 100));
         }},
        {"truncated to the first page",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             WriteBytes(p, ReadBytes(p).substr(0, 4096));
         }},
        {"truncated to half",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             const std::string b = ReadBytes(p);
             WriteBytes(p, b.substr(0, b.size() / 2));
         }},
        {"truncated mid-page",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             const std::string b = ReadBytes(p);
             // Taking off 1000 bytes leaves a size that is not a whole number of pages, unlike a
             // cut between two pages.
             WriteBytes(p, b.substr(0, b.size() - 1000));
         }},
        {"header page overwritten with garbage",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             Overwrite(p, 0, RandomBytes(4096, 3));
         }},
        {"second page overwritten with garbage",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             // Page one, with the header and the schema, stays intact. The file still looks like a
             // store from its first bytes, and the damage shows only once the page's content is
             // read.
             Overwrite(p, 4096, RandomBytes(4096, 4));
         }},
        {"last page overwritten with garbage",
         [](const std::string& p) {
             MakeValidStore(p, 300);
             const size_t size = ReadBytes(p).size();
             // Offsets count from the end, so the page is hit whatever size the 300 rows give the
             // file.
             Overwrite(p, size - 4096, RandomBytes(4096, 5));
         }},
        {"another SQLite database",
         [](const std::string& p) {
             RawDb raw(p);
             // The user_version is left at its default of 0, as in a brand-new file. The foreign
             // table must keep this from being taken for an empty store and filled.
             raw.Exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3)");
         }},
        {"another SQLite database with user_version 1",
         [](const std::string& p) {
             RawDb raw(p);
             // Here the version number matches a store's, so the version alone cannot decide whose
             // file it is.
             raw.Exec("CREATE TABLE t(x); PRAGMA user_version=1");
         }},
        {"our schema version without the progress table",
         [](const std::string& p) {
             MakeValidStore(p, 3);
             RawDb raw(p);
             // Starting from a real store keeps its version and application id in place; what is
             // missing is the table itself.
             raw.Exec("DROP TABLE progress; CREATE TABLE other(x)");
         }},
        {"newer schema version",
         [](const std::string& p) {
             MakeValidStore(p, 3);
             RawDb raw(p);
             // The rows are intact, but version 2 is not the 1 that the store writes, so the file
             // is kept for a program that knows it instead of being read or overwritten.
             raw.Exec("PRAGMA user_version=2");
         }},
    };
}

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideUnchangedAndPlayStartsFromDefaults) {
    GetParam().make(path_);
    ASSERT_TRUE(fs::is_regular_file(path_));
    // Leave no sidecar files from making the case: the original is the file alone.
    ASSERT_FALSE(fs::exists(path_ + "-wal"));
    // Read before the store opens the path, since it is compared below with what lies under the
    // new name.
    const std::string original = ReadBytes(path_);
    const std::string aside = path_ + ".damaged-1";
    {
        Log log;
        Store s(path_, &log);
        EXPECT_EQ(s.SetAsidePath(), aside);
        EXPECT_TRUE(s.All().empty());
        // The cases built from a valid store held 1 under this key and 1.5f under "float". Getting
        // the caller's defaults back shows that no part of a damaged file was loaded.
        EXPECT_EQ(s.GetInt("key-" + std::string(40, 'x') + "1", -1), -1);
        EXPECT_EQ(s.GetFloat("float", -1.0f), -1.0f);
        EXPECT_FALSE(s.MemoryOnly());
        ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // The one error line must name where the file went, as that is how a player can find it
        // again.
        EXPECT_NE(log.Lines()[0].text.find(aside), std::string::npos) << log.Lines()[0].text;
        // Play goes on with a working store.
        s.SetInt("after", 1);
        EXPECT_TRUE(s.Commit());
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
    }
    ASSERT_TRUE(fs::is_regular_file(aside));
    EXPECT_TRUE(ReadBytes(aside) == original) << "the set-aside file differs from the original";
    // The next start is quiet: the replacement is an ordinary store, and the earlier move is not
    // reported again.
    Log log;
    Store s(path_, &log);
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    EXPECT_EQ(s.GetInt("after"), 1);
    EXPECT_TRUE(s.SetAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& test) {
                             // gtest accepts letters, digits and underscores in the names of
                             // parameterized tests, so the others are replaced: "one byte" becomes
                             // "one_byte". Two case names must not become equal by this, because
                             // test names have to be unique.
                             std::string n;
                             for (const char* c = test.param.name; *c; ++c)
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

TEST_F(StoreTest, DirectoryInPlaceIsMovedAside) {
    // A directory cannot be opened as a database. It is treated like a damaged file, and what lies
    // inside goes along with it.
    fs::create_directory(path_);
    WriteBytes(path_ + "/inside.txt", "keep me");
    Log log;
    {
        Store s(path_, &log);
        EXPECT_EQ(s.SetAsidePath(), path_ + ".damaged-1");
        EXPECT_FALSE(s.MemoryOnly());
        EXPECT_TRUE(s.All().empty());
        ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        s.SetInt("a", 1);
        EXPECT_TRUE(s.Commit());
    }
    EXPECT_TRUE(fs::is_directory(path_ + ".damaged-1"));
    EXPECT_EQ(ReadBytes(path_ + ".damaged-1/inside.txt"), "keep me");
    EXPECT_TRUE(fs::is_regular_file(path_));
    // Checked after the store has closed, so the destructor must not add a line either.
    EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
}

TEST_F(StoreTest, SecondDamagedFileTakesTheNextFreeName) {
    WriteBytes(path_, "first garbage");
    { Store s(path_); }
    // Overwrites the good store that was made after the first file had been moved. The name ending
    // in 1 is now taken, and the first damaged file must not be replaced by the second.
    WriteBytes(path_, "second garbage");
    Log log;
    Store s(path_, &log);
    EXPECT_EQ(s.SetAsidePath(), path_ + ".damaged-2");
    EXPECT_EQ(ReadBytes(path_ + ".damaged-1"), "first garbage");
    EXPECT_EQ(ReadBytes(path_ + ".damaged-2"), "second garbage");
    EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
}

TEST_F(StoreTest, DamagedFileTakesItsWalAlong) {
    // A store of a newer schema version whose last transaction is still in its WAL (as after
    // a crash): the WAL belongs to that file and must go aside with it, unchanged.
    MakeValidStore(path_, 3);
    {
        RawDb raw(path_);
        ASSERT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
        // Normally the last connection to close copies the log into the file and deletes it.
        // Turning that off leaves the new version and the row in the log alone, as a process that
        // died would.
        sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(raw.Exec("PRAGMA user_version=2; INSERT INTO progress VALUES('in-wal', 9)"), SQLITE_OK);
    }
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
    // Both files are read before the store can touch them, so each half of the pair can be
    // compared afterwards.
    const std::string db = ReadBytes(path_), wal = ReadBytes(path_ + "-wal");
    Log log;
    {
        Store s(path_, &log);
        EXPECT_EQ(s.SetAsidePath(), path_ + ".damaged-1");
        EXPECT_FALSE(s.HasKey("in-wal"));
        s.SetInt("new", 1);
        EXPECT_TRUE(s.Commit());
    }
    EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
    EXPECT_TRUE(ReadBytes(path_ + ".damaged-1") == db);
    EXPECT_TRUE(ReadBytes(path_ + ".damaged-1-wal") == wal);
    {
        // SQLite derives the log's name by adding "-wal" to the name of the database, so the pair
        // still belongs together only because both files got the same new stem.
        RawDb raw(path_ + ".damaged-1");  // the pair still reads as what it was
        EXPECT_EQ(raw.Int("PRAGMA user_version"), 2);
        EXPECT_EQ(raw.Int("SELECT value FROM progress WHERE key = 'in-wal'"), 9);
    }
    Store s(path_);  // and the new store did not pick up the old WAL
    EXPECT_EQ(s.GetInt("new"), 1);
    EXPECT_FALSE(s.HasKey("in-wal"));
    // Just "new": had the old log stayed at the original name, its pages could have been taken for
    // part of the new store.
    EXPECT_EQ(s.All().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Stores that cannot be written: memory only, one error line

// Runs `body` without the power to ignore file permissions: directly when not root, else in a
// forked child that drops to the "nobody" user (so this runs as root in CI too). The child's
// gtest failures print as usual and fail the test through its exit status.
void RunUnprivileged(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    // Text still in the stdio buffers would be copied into the child by fork and printed twice,
    // once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t nobody = 65534;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Exit status 77 stands for "could not be set up" and differs from the 0 and 1
        // that a body's result gives.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
        if (access(fs::temp_directory_path().c_str(), X_OK) != 0) _exit(77);
        body();
        // _exit flushes nothing, so the failure messages are pushed out first. It also skips
        // destructors and exit handlers, which keeps the child from running the fixture's TearDown
        // and deleting the directory under the parent.
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Fails when a signal killed the child, for instance after a crash in the store; there is no
    // exit status to read then.
    ASSERT_TRUE(WIFEXITED(status));
    // The skip returns from this helper alone, so the checks a test makes after the call still
    // run.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop root privileges or reach the temp directory";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

// Readable by everyone, writable by no one but root (who is not the one running the body).
void ReadOnly(const std::string& file) {
    // Replaces the whole mode rather than removing bits: the result is 0444.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
void ReadOnlyDirectory(const std::string& dir) {
    // The result is 0555. The execute bits stay because without them the files inside could not be
    // reached at all, and the tests want them readable.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

TEST_F(StoreTest, ReadOnlyDirectoryWithAStoreRunsFromMemory) {
    MakeValidStore(path_, 3);
    const std::string original = ReadBytes(path_);
    ReadOnly(path_);
    // A WAL database normally wants its log and index files beside it, and here they cannot be
    // created. The store must still get at the values.
    ReadOnlyDirectory(dir_);
    const std::string path = path_;
    RunUnprivileged([path] {
        Log log;
        Store s(path, &log);
        EXPECT_TRUE(s.MemoryOnly());
        EXPECT_TRUE(s.SetAsidePath().empty());
        EXPECT_EQ(s.GetFloat("float"), 1.5f);  // what was on disk is still there
        EXPECT_EQ(s.GetInt("key-" + std::string(40, 'x') + "2"), 2);
        s.SetInt("new", 5);
        EXPECT_EQ(s.GetInt("new"), 5);
        EXPECT_FALSE(s.Commit());
        s.SetInt("new", 6);
        // The second failure is silent: one error line covers the session, as counted below, and
        // the values in memory stay current.
        EXPECT_FALSE(s.Commit());
        EXPECT_EQ(s.GetInt("new"), 6);
        EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
    });
    // Checked by the parent, outside the child that ran the store: neither the bytes nor the
    // file's name may have changed.
    EXPECT_EQ(ReadBytes(path_), original);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

TEST_F(StoreTest, ReadOnlyFileInAWritableDirectoryRunsFromMemory) {
    MakeValidStore(path_, 3);
    const std::string original = ReadBytes(path_);
    ReadOnly(path_);
    // The body may create and rename files here, and just the database file refuses writing. A
    // file that cannot be written is not a damaged one, so it must stay in place even though
    // moving it would work.
    fs::permissions(dir_, fs::perms::all);
    const std::string path = path_;
    RunUnprivileged([path] {
        Log log;
        Store s(path, &log);
        EXPECT_TRUE(s.MemoryOnly());
        EXPECT_TRUE(s.SetAsidePath().empty());
        EXPECT_EQ(s.GetFloat("float"), 1.5f);
        s.SetInt("new", 5);
        EXPECT_EQ(s.GetInt("new"), 5);
        EXPECT_FALSE(s.Commit());
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
    });
    EXPECT_EQ(ReadBytes(path_), original);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

TEST_F(StoreTest, ReadOnlyStoreWithAKeptLogLoadsWhatTheLogHolds) {
    for (const bool directoryToo : {true, false}) {
        SCOPED_TRACE(directoryToo ? "read-only directory" : "read-only files in a writable directory");
        // The first round ends with a read-only directory, and the files in it could not be
        // removed for the second round without this.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(path_ + end);
        MakeValidStore(path_, 3);
        {
            // A second session is needed to get a log that outlives its store: the first, which
            // made the file, copied its log into it at close, while this one keeps its short log.
            Store s(path_);
            s.SetFloat("float", 2.5f);
            s.SetInt("later", 7);
            ASSERT_TRUE(s.Commit());
        }
        ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
        // The index file may or may not be left after a close, so each of the three is looked for
        // first.
        for (const char* end : {"", "-wal", "-shm"})
            if (fs::exists(path_ + end)) ReadOnly(path_ + end);
        if (directoryToo) ReadOnlyDirectory(dir_);
        const std::string path = path_;
        RunUnprivileged([path] {
            Log log;
            Store s(path, &log);
            EXPECT_TRUE(s.MemoryOnly());
            // The main file still says 1.5f and has no "later" at all. These two values show that
            // the log was read as well, not the file alone.
            EXPECT_EQ(s.GetFloat("float"), 2.5f);
            EXPECT_EQ(s.GetInt("later"), 7);
            EXPECT_EQ(s.GetInt("key-" + std::string(40, 'x') + "2"), 2);
            EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
        });
    }
}

TEST_F(StoreTest, ReadOnlyDirectoryWithoutAStoreRunsFromMemory) {
    ReadOnlyDirectory(dir_);
    const std::string path = path_;
    RunUnprivileged([path] {
        Log log;
        Store s(path, &log);
        EXPECT_TRUE(s.MemoryOnly());
        s.SetInt("a", 1);
        s.SetFloat("b", 2.0f);
        EXPECT_EQ(s.GetInt("a"), 1);
        EXPECT_EQ(s.GetFloat("b"), 2.0f);
        EXPECT_FALSE(s.Commit());
        EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
    });
    // The failed open must not leave a file behind.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(StoreTest, ReadOnlyDirectoryWithDamagedFileRunsFromMemoryAndKeepsIt) {
    WriteBytes(path_, "not a database at all, but it cannot be moved");
    ReadOnly(path_);
    ReadOnlyDirectory(dir_);
    const std::string path = path_;
    RunUnprivileged([path] {
        Log log;
        Store s(path, &log);
        // Damage and a failed move come together here: the store gives up on the file but leaves
        // it where it is, and one error line covers both.
        EXPECT_TRUE(s.MemoryOnly());
        EXPECT_TRUE(s.All().empty());
        s.SetInt("a", 1);
        EXPECT_EQ(s.GetInt("a"), 1);
        EXPECT_FALSE(s.Commit());
        EXPECT_EQ(CountLevel(log, LogLevel::Error), 1u) << Dump(log);
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
    });
    EXPECT_EQ(ReadBytes(path_), "not a database at all, but it cannot be moved");
}

TEST_F(StoreTest, WriteLockHeldByAnotherConnectionKeepsTheWritesUntilItIsFreed) {
    MakeValidStore(path_, 3);
    RawDb other(path_);
    ASSERT_TRUE(other.ok());
    // In WAL mode this lock keeps out other writers but not readers, so the store below opens and
    // loads normally and fails only when it commits.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE; INSERT INTO progress VALUES('other', 1)"), SQLITE_OK) << other.Error();

    // The store asks this variable for the time, so the test moves through the back-off by adding
    // to it, without sleeping.
    double clock = 0;
    Log log;
    Store s(path_, &log);  // WAL: reading goes on beside the writer
    s.SetClock([&] { return clock; });
    EXPECT_EQ(s.GetFloat("float"), 1.5f);
    s.SetInt("mine", 7);
    EXPECT_FALSE(s.Commit());
    EXPECT_TRUE(s.MemoryOnly());
    EXPECT_EQ(s.GetInt("mine"), 7);
    s.SetInt("mine", 8);
    // The value is pending, but the clock has not moved since the failed commit, so the next try
    // is not due yet.
    EXPECT_FALSE(s.CommitDue());
    EXPECT_TRUE(s.Dirty());
    ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(s.SetAsidePath().empty());

    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK) << other.Error();
    EXPECT_EQ(other.Int("SELECT count(*) FROM progress WHERE key = 'mine'"), 0);
    // Moves to exactly the first retry time, which already counts as due.
    clock += Store::kFirstRetrySeconds;
    ASSERT_TRUE(s.CommitDue());
    EXPECT_TRUE(s.Commit());
    EXPECT_FALSE(s.MemoryOnly());
    // The value of the second write, made while saving was failing; the 7 before it was never
    // stored.
    EXPECT_EQ(other.Int("SELECT value FROM progress WHERE key = 'mine'"), 8);
    EXPECT_EQ(other.Int("SELECT value FROM progress WHERE key = 'other'"), 1);
    EXPECT_EQ(s.GetInt("other"), 1);  // what the other program wrote is read in, not overwritten
}

TEST_F(StoreTest, ExclusiveLockOnARollbackJournalStoreRunsFromMemory) {
    // Another process has the file in rollback-journal mode under an EXCLUSIVE lock: nobody
    // else can even read it. The store must not mistake that for damage.
    MakeValidStore(path_, 3);
    RawDb other(path_);
    ASSERT_TRUE(other.ok());
    // SQLite can leave WAL mode only when no other connection has the file open, which holds here
    // since MakeValidStore closed its store before returning. The check on the answer makes sure
    // the switch happened.
    ASSERT_EQ(other.Text("PRAGMA journal_mode=DELETE"), "delete");
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE; INSERT INTO progress VALUES('other', 1)"), SQLITE_OK) << other.Error();
    const std::string before = ReadBytes(path_);

    Log log;
    Store s(path_, &log);
    EXPECT_TRUE(s.MemoryOnly());
    EXPECT_TRUE(s.SetAsidePath().empty());
    // Unlike in the WAL test before this one, the values are out of reach while the lock is held,
    // so the 1.5f in the file is not seen.
    EXPECT_EQ(s.GetFloat("float"), 0.0f);  // could not be read: defaults
    s.SetInt("mine", 3);
    EXPECT_EQ(s.GetInt("mine"), 3);
    EXPECT_FALSE(s.Commit());
    ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
    EXPECT_EQ(other.Exec("COMMIT"), SQLITE_OK) << other.Error();
    // What the file holds was never known: nothing is written over it, even once it is free.
    EXPECT_FALSE(s.Commit());
    EXPECT_EQ(other.Int("SELECT count(*) FROM progress WHERE key = 'mine'"), 0);
}

// ---------------------------------------------------------------------------------------------
// Full disk, through the store's seam (a VFS around the default one whose writes fail on demand)

TEST_F(StoreTest, DiskFillingDuringPlayKeepsEverythingAndSavesWhenSpaceReturns) {
    // Made before the first store opens its file and destroyed after both stores, so they can use
    // it for as long as they live.
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    double clock = 100;
    Log log;
    {
        Store s(path_, &log);
        s.SetClock([&] { return clock; });
        ASSERT_FALSE(s.MemoryOnly());
        s.SetInt("saved", 1);
        ASSERT_TRUE(s.Commit());

        FullDiskVfs::SetFull(true);
        for (int i = 0; i < 50; ++i) s.SetInt("kept" + std::to_string(i), i);
        s.SetFloat("kept-float", 0.5f);
        // Progress is due at once, with no time passed; the back-off begins with the failure on
        // the next line.
        EXPECT_TRUE(s.CommitDue());
        EXPECT_FALSE(s.Commit());
        EXPECT_TRUE(s.MemoryOnly());
        EXPECT_TRUE(s.Dirty());
        // The notice is for telling the player and is handed out once per outage: taking it clears
        // it, and the repeated failures below do not raise it again.
        EXPECT_TRUE(s.TakeNotice());
        EXPECT_FALSE(s.TakeNotice());  // told once
        EXPECT_EQ(s.GetInt("saved"), 1);
        EXPECT_EQ(s.GetInt("kept49"), 49);
        EXPECT_EQ(s.GetFloat("kept-float"), 0.5f);
        ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, "store: cannot write '" + path_ +
                                           "': database or disk is full; progress is kept in memory and saving is "
                                           "tried again");

        // Not every frame: the next try waits out a back-off that doubles up to its cap.
        s.SetInt("later", 2);
        // Mirrors the wait inside the store: the first delay, then twice and four times that,
        // until the cap holds it.
        double wait = Store::kFirstRetrySeconds;
        for (int attempt = 0; attempt < 8; ++attempt) {
            SCOPED_TRACE(attempt);
            // Steps to a hundredth of a second before the retry time and then onto it, which pins
            // the moment from both sides. The failing commit then starts the next, longer wait.
            clock += wait - 0.01;
            EXPECT_FALSE(s.CommitDue());
            clock += 0.01;
            EXPECT_TRUE(s.CommitDue());
            EXPECT_FALSE(s.Commit());
            wait = std::min(wait * 2, Store::kLastRetrySeconds);
        }
        // Guards the loop itself: eight doublings are a factor of 256, and they must be enough to
        // get from the first delay to the cap. If the constants change, the number of rounds may
        // have to change too.
        EXPECT_EQ(wait, Store::kLastRetrySeconds);
        EXPECT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_FALSE(s.TakeNotice());

        // Space comes back: the next try writes everything, and saving goes on as before.
        FullDiskVfs::SetFull(false);
        clock += wait;
        EXPECT_TRUE(s.CommitDue());
        EXPECT_TRUE(s.Commit());
        EXPECT_FALSE(s.MemoryOnly());
        EXPECT_FALSE(s.Dirty());
        ASSERT_EQ(log.Lines().size(), 2u) << Dump(log);
        // Recovery is said once as well, so the log holds a pair of lines for the whole outage,
        // however many tries failed in between.
        EXPECT_EQ(log.Lines()[1].text, "store: saving to '" + path_ + "' again");
        s.SetInt("after", 3);
        EXPECT_TRUE(s.CommitDue());  // progress commits at once again
        EXPECT_TRUE(s.Commit());
    }
    // What follows is read from the file: "saved" from before the outage, "kept..." and "later"
    // from during it, "after" from when it was over.
    Log again;
    Store s(path_, &again);
    EXPECT_TRUE(again.Lines().empty()) << Dump(again);
    EXPECT_EQ(s.GetInt("saved"), 1);
    EXPECT_EQ(s.GetInt("kept0"), 0);
    EXPECT_EQ(s.GetInt("kept49"), 49);
    EXPECT_EQ(s.GetFloat("kept-float"), 0.5f);
    EXPECT_EQ(s.GetInt("later"), 2);
    EXPECT_EQ(s.GetInt("after"), 3);
}

TEST_F(StoreTest, FullDiskAtCloseLeavesTheLastCommitIntact) {
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    {
        Store s(path_);
        s.SetInt("saved", 1);
        ASSERT_TRUE(s.Commit());
        FullDiskVfs::SetFull(true);
        s.SetInt("saved", 2);
        s.SetInt("unsaved", 3);
    }  // the destructor's commit fails: no crash, no half-written file
    // Has to come before the reopening, or the new store would meet the full disk too.
    FullDiskVfs::SetFull(false);
    Log log;
    Store s(path_, &log);
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    // Both pending writes belonged to one commit, so they are lost together: the old 1 stays and
    // "unsaved" does not appear.
    EXPECT_EQ(s.GetInt("saved"), 1);
    EXPECT_FALSE(s.HasKey("unsaved"));
}

struct FullAtStartCase {
    // Used unchanged as the name of the gtest case, so letters and digits only.
    const char* name;
    bool crashed;  // the last run ended without closing: its last commits are still in the WAL
};

class FullDiskAtStartTest : public StoreTest, public ::testing::WithParamInterface<FullAtStartCase> {};

TEST_P(FullDiskAtStartTest, LoadsTheProgressAndSavesItWhenSpaceReturns) {
    {
        Store s(path_);
        s.SetInt("UserCash", 700);
        s.SetInt("totalLevels", 4);
        ASSERT_TRUE(s.Commit());
    }
    if (GetParam().crashed) {
        RawDb raw(path_);
        // The update stays in the log because this connection leaves out the copy at close, which
        // gives the state after a crash: 700 in the main file and 900 in the log.
        sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(raw.Exec("UPDATE progress SET value = 900 WHERE key = 'UserCash'"), SQLITE_OK);
        ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
        fs::remove(path_ + "-shm");  // an index that is not there must grow: the full disk stops that
    } else {
        ASSERT_FALSE(fs::exists(path_ + "-wal"));
    }
    // Expecting 900 after a crash makes sure that the log is read even though the disk is full;
    // the file alone would give 700.
    const int32_t cash = GetParam().crashed ? 900 : 700;
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    FullDiskVfs::SetFull(true);
    double clock = 0;
    Log log;
    {
        Store s(path_, &log);
        s.SetClock([&] { return clock; });
        EXPECT_TRUE(s.MemoryOnly());
        // A store that fails to open for writing raises the notice from the start, without a
        // commit having been tried.
        EXPECT_TRUE(s.TakeNotice());
        EXPECT_EQ(s.GetInt("UserCash"), cash);
        EXPECT_EQ(s.GetInt("totalLevels"), 4);
        ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(s.SetAsidePath().empty());
        s.SetInt("UserCash", cash + 50);
        EXPECT_FALSE(s.CommitDue());  // the back-off of the failed open runs
        clock += Store::kFirstRetrySeconds;
        EXPECT_TRUE(s.CommitDue());
        EXPECT_FALSE(s.Commit());
        FullDiskVfs::SetFull(false);
        // Succeeds although the clock has not moved since the failure two lines up: Commit tries
        // whenever it is called, and the back-off acts through CommitDue alone.
        EXPECT_TRUE(s.Commit());
        EXPECT_FALSE(s.MemoryOnly());
    }
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
    Store s(path_);
    EXPECT_EQ(s.GetInt("UserCash"), cash + 50);
    EXPECT_EQ(s.GetInt("totalLevels"), 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskAtStartTest,
                         ::testing::Values(FullAtStartCase{"AfterAClose", false}, FullAtStartCase{"AfterACrash", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StoreTest, FullDiskWhenCreatingTheStoreRunsFromMemory) {
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    FullDiskVfs::SetFull(true);
    Log log;
    {
        Store s(path_, &log);
        // There is nothing to load in this case, so the store starts empty and works from memory
        // after one error line.
        EXPECT_TRUE(s.MemoryOnly());
        s.SetInt("a", 1);
        EXPECT_EQ(s.GetInt("a"), 1);
        EXPECT_FALSE(s.Commit());
        ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    }
    FullDiskVfs::SetFull(false);
    Log again;
    Store s(path_, &again);  // what the failed attempt left is a new store, not damage
    EXPECT_TRUE(again.Lines().empty()) << Dump(again);
    EXPECT_FALSE(s.MemoryOnly());
    EXPECT_TRUE(s.All().empty());
}

TEST_F(StoreTest, DamagedFileOnAFullDiskIsMovedAsideAndPlayRunsFromMemory) {
    // Random bytes, so the file counts as damaged; the disk fills after it is written. Both
    // troubles then meet in one open.
    WriteBytes(path_, RandomBytes(4096, 9));
    const std::string original = ReadBytes(path_);
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    FullDiskVfs::SetFull(true);  // renaming still works, a new store cannot be written
    Log log;
    Store s(path_, &log);
    EXPECT_TRUE(s.MemoryOnly());
    EXPECT_EQ(s.SetAsidePath(), path_ + ".damaged-1");
    EXPECT_TRUE(ReadBytes(path_ + ".damaged-1") == original);
    s.SetInt("a", 4);
    EXPECT_EQ(s.GetInt("a"), 4);
    EXPECT_FALSE(s.Commit());
    ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);  // one line tells both
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(".damaged-1"), std::string::npos) << log.Lines()[0].text;
}

// ---------------------------------------------------------------------------------------------
// Bad rows: skipped and said, the good rows load, the file stays

struct BadRowCase {
    const char* name;
    // Run through a raw connection, because the store's own setters take nothing but ints and
    // finite floats and could not make such a row.
    const char* insert;  // SQL adding the bad row
    const char* line;    // what the log says of it
};

TEST_F(StoreTest, BadRowsAreSkippedAndTheOthersLoad) {
    // Each row is legal for SQLite but does not fit a store value. 4294967296 is 2^32, and cutting
    // it to 32 bits would quietly give 0. 1e300 is a finite double but far above the largest
    // float, about 3.4e38, so it would turn into infinity. Such rows are reported instead of being
    // converted.
    const BadRowCase cases[] = {
        {"a text value", "INSERT INTO progress VALUES('name', 'ann')", "the value of 'name' is not a number"},
        {"an integer beyond 32 bits", "INSERT INTO progress VALUES('big', 4294967296)",
         "the value of 'big' is not a 32-bit integer"},
        {"a real beyond float range", "INSERT INTO progress VALUES('huge', 1e300)",
         "the value of 'huge' is not a finite 32-bit float"},
        {"a blob value", "INSERT INTO progress VALUES('blob', x'0102')", "the value of 'blob' is not a number"},
        {"a blob key", "INSERT INTO progress VALUES(x'6b6579', 5)", "a key that is not text ('key')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        MakeValidStore(path_, 3);
        {
            RawDb raw(path_);
            ASSERT_EQ(raw.Exec(c.insert), SQLITE_OK) << raw.Error();
        }
        Log log;
        {
            Store s(path_, &log);
            EXPECT_FALSE(s.MemoryOnly());
            EXPECT_TRUE(s.SetAsidePath().empty());
            // Three ints and the float from MakeValidStore; the bad row is not among them.
            EXPECT_EQ(s.All().size(), 4u);
            EXPECT_EQ(s.GetFloat("float"), 1.5f);
            EXPECT_EQ(s.GetInt("key-" + std::string(40, 'x') + "2"), 2);
            ASSERT_EQ(log.Lines().size(), 1u) << Dump(log);
            // A warning, not an error: the store stays writable and the file stays in place,
            // unlike with damage to the whole file.
            EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
            EXPECT_EQ(log.Lines()[0].text,
                      "store: skipped a row of '" + path_ + "': " + c.line + "; the other rows are loaded");
            s.SetInt("after", 1);
            EXPECT_TRUE(s.Commit());
        }
        EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
        Store s(path_);
        EXPECT_EQ(s.GetInt("after"), 1);
    }
}

TEST_F(StoreTest, ManyBadRowsAreSaidAsACountAfterTheFirstFew) {
    MakeValidStore(path_, 1);
    {
        RawDb raw(path_);
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(raw.Exec("INSERT INTO progress VALUES('bad" + std::to_string(i) + "', 'x')"), SQLITE_OK);
    }
    Log log;
    Store s(path_, &log);
    EXPECT_EQ(s.All().size(), 2u);
    ASSERT_EQ(log.Lines().size(), 6u) << Dump(log);
    // Eight bad rows give six lines: the first five have one each, and the sixth sums up the other
    // 8 - 5 = 3. This keeps a file full of bad rows from flooding the log.
    EXPECT_EQ(log.Lines()[5].text, "store: skipped 3 more bad rows of '" + path_ + "'");
}

TEST_F(StoreTest, WritingABadRowsKeyReplacesIt) {
    MakeValidStore(path_, 1);
    {
        RawDb raw(path_);
        ASSERT_EQ(raw.Exec("INSERT INTO progress VALUES('UserCash', 'lots')"), SQLITE_OK);
    }
    {
        Store s(path_);
        // The skipped row counts as missing, so the caller's default comes back.
        EXPECT_EQ(s.GetInt("UserCash", -1), -1);
        s.SetInt("UserCash", 40);
        ASSERT_TRUE(s.Commit());
    }
    Log log;
    Store s(path_, &log);
    // Silence here shows that the text row is gone and not merely joined by a good one; had it
    // remained, this load would warn again.
    EXPECT_TRUE(log.Lines().empty()) << Dump(log);
    EXPECT_EQ(s.GetInt("UserCash"), 40);
}

// ---------------------------------------------------------------------------------------------
// Two programs making the same new store at once

TEST_F(StoreTest, TwoProcessesOpeningANewStoreAtOnceBothGetIt) {
    // The outcome depends on timing, so the race is run many times, each round on a path of its
    // own.
    constexpr int kRounds = 20;
    constexpr int kProcesses = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string path = dir_ + "/new-" + std::to_string(round) + ".db";
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The read below returns when the last copy of the write end is closed. Each child
                // inherits a copy, so one that kept it open would hold back the others and itself.
                close(go[1]);
                char c;
                (void)!read(go[0], &c, 1);  // all start together, when the pipe closes
                Log log;
                Store s(path, &log);
                // On a slow machine the open may outwait its second for another copy's
                // creation; then it reads what is there and saves later, as play would. What
                // must never happen is an open that fails any other way (a table made twice).
                bool clean = true;
                for (const auto& l : log.Lines())
                    clean = clean && l.text.find("database is locked") != std::string::npos;
                // Writing then waits its turn: in play a commit waits only the short busy
                // timeout and is tried again later, as here.
                s.SetInt("process" + std::to_string(p), p);
                bool written = false;
                // Up to 250 tries with 20 ms between them, about 5 seconds of pauses, plus
                // whatever each Commit waits by itself.
                for (int attempt = 0; attempt < 250 && !(written = s.Commit()); ++attempt) usleep(20000);
                const bool ok = clean && written;
                if (!ok)
                    for (const auto& l : log.Lines()) std::fprintf(stderr, "process %d: %s\n", p, l.text.c_str());
                // Leaves without running the store's destructor, so the value must already be
                // committed and the store is not closed in order. The parent later opens what such
                // exits leave behind.
                _exit(ok ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(go[0]);
        // The starting signal: with the parent's copy gone, the children's reads see the end of
        // the pipe and return together.
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            // All children are waited for before the parent opens the store, so a lock still held
            // by one of them cannot cause a log line below.
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process could not use the new store";
        }
        Log log;
        Store s(path, &log);
        EXPECT_TRUE(log.Lines().empty()) << Dump(log);
        EXPECT_EQ(s.All().size(), size_t(kProcesses));
    }
}

// ---------------------------------------------------------------------------------------------
// What is written, and when

TEST_F(StoreTest, OnlyValuesThatDifferFromTheFileAreWritten) {
    Store s(path_);
    s.SetInt("cash", 10);
    s.SetFloat("speed", 1.0f);
    ASSERT_TRUE(s.Commit());
    RawDb raw(path_);
    // Copies the log into the file and cuts it to 0 bytes, so any later write would show as a log
    // that is not empty.
    ASSERT_EQ(raw.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    // Changed and changed back before a commit: nothing to write.
    s.SetInt("cash", 11);
    s.SetFloat("speed", 2.0f);
    EXPECT_TRUE(s.Dirty());
    s.SetInt("cash", 10);
    s.SetFloat("speed", 1.0f);
    // Dirty compares with what the file holds; it does not remember that something was set in
    // between.
    EXPECT_FALSE(s.Dirty());
    EXPECT_FALSE(s.CommitDue());
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(fs::file_size(path_ + "-wal"), 0u);
    // The same bits only: 1 as an int is not 1.0f.
    s.SetInt("speed", 1);
    EXPECT_TRUE(s.Dirty());
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM progress WHERE key = 'speed'"), "integer");
}

// What the main file alone holds for `key`, read without its log (-1 when it has no such row).
int64_t InMainFileAlone(const std::string& path, const std::string& key) {
    // With immutable=1 SQLite takes the file as unchanging and ignores locks and log, which is
    // what shows the main file's own state. The option is read from the "file:" form of the name,
    // hence the URI flag.
    RawDb main("file:" + path + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // The key is pasted into the SQL as it stands, so callers must pass one without a quote.
    const std::string v = main.Text("SELECT value FROM progress WHERE key = '" + key + "'");
    return v.empty() ? -1 : std::stoll(v);
}

TEST_F(StoreTest, ClosingKeepsAShortLogSyncedOnceAndCopiesALongOneIntoTheFile) {
    FullDiskVfs shim;
    ASSERT_TRUE(shim.ok());
    {
        Store s(path_);
        s.SetInt("launches", 1);
        ASSERT_TRUE(s.Commit());
        EXPECT_EQ(FullDiskVfs::Syncs(), 0);  // making it and committing sync nothing
    }
    // A store made this session is copied into its file at close (the log synced, then the
    // file): the file alone holds it.
    EXPECT_EQ(FullDiskVfs::Syncs(), 2);
    EXPECT_FALSE(fs::exists(path_ + "-wal"));
    EXPECT_EQ(InMainFileAlone(path_, "launches"), 1);

    // A store that was there keeps its short log at close, synced once, and the next start
    // appends to it: no commit syncs, and only a new log's header is synced when it is made.
    for (int launch = 2; launch <= 4; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        // The counter runs on across launches, so each launch is measured against its own starting
        // value.
        const int before = FullDiskVfs::Syncs();
        {
            Store s(path_);
            EXPECT_EQ(s.GetInt("launches"), launch - 1);
            s.SetInt("launches", launch);
            ASSERT_TRUE(s.Commit());
            s.SetInt("cash", 10 * launch);
            ASSERT_TRUE(s.Commit());
            // Launch 2 finds no log, because the first close removed it, and pays one sync for the
            // new log's header. Launches 3 and 4 append to the log that was kept and sync nothing
            // while playing.
            EXPECT_EQ(FullDiskVfs::Syncs() - before, launch == 2 ? 1 : 0);
        }
        // Closing adds one sync for the log: 1 + 1 = 2 for launch 2, and 0 + 1 = 1 for the others.
        EXPECT_EQ(FullDiskVfs::Syncs() - before, launch == 2 ? 2 : 1);
        ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
        EXPECT_EQ(InMainFileAlone(path_, "launches"), 1);  // the rest is in the log
    }
    {
        Store s(path_);
        EXPECT_EQ(s.GetInt("launches"), 4);
        EXPECT_EQ(s.GetInt("cash"), 40);
        // A long log (here about 80 pages) is copied into the file at close and removed.
        for (int i = 0; i < 80; ++i) {
            // A new value each time, since an unchanged one would not be written, and a commit for
            // each, so that every round adds to the log. The last value is 100 + 79 = 179, which
            // the check on the main file looks for.
            s.SetInt("cash", 100 + i);
            ASSERT_TRUE(s.Commit());
        }
        // 80 frames of 4096 + 24 bytes are 329,600 bytes, above the 262,144 compared with here.
        ASSERT_GT(fs::file_size(path_ + "-wal"), uintmax_t(256 * 1024));
    }
    EXPECT_FALSE(fs::exists(path_ + "-wal"));
    EXPECT_EQ(InMainFileAlone(path_, "cash"), 179);
    EXPECT_EQ(InMainFileAlone(path_, "launches"), 4);
}

TEST_F(StoreTest, ValuesOfTheRunCommitAtMostOnceASecondOrWithProgress) {
    const char* const runValues[] = {"test-speed", "test-axis"};
    // Marks these two keys as values of the run, before they are first written. Keys not named
    // here, such as "UserCash" below, count as progress and are due at once.
    Store::DeclareRunValues(runValues);
    double clock = 10;
    Store s(path_);
    s.SetClock([&] { return clock; });
    RawDb raw(path_);
    auto onDisk = [&](const char* key) {
        // Goes through the second connection, so it shows what has been committed, not what the
        // store holds in memory.
        return raw.Text(std::string("SELECT value FROM progress WHERE key = '") + key + "'");
    };

    // A value of the run written every frame makes no commit of its own until a second passed.
    const double frame = 1.0 / 60.0;
    int frames = 0;
    // The limit of 200 ends the loop if a commit never falls due; the check on 60 then fails
    // instead of the test hanging.
    for (; !s.CommitDue() && frames < 200; ++frames) {
        s.SetFloat("test-speed", float(frames + 1));
        s.SetFloat("test-axis", 0.5f);
        clock += frame;
    }
    // The clock starts at 10 and gains 1/60 per round, so after 60 rounds it stands at 11, one
    // second after the first write. Round 60 wrote float(59 + 1), hence the "60.0" found in the
    // file.
    EXPECT_EQ(frames, 60);
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(onDisk("test-speed"), "60.0");
    EXPECT_FALSE(s.Dirty());

    // Progress commits in the frame that wrote it, and the values of the run ride along.
    s.SetFloat("test-speed", 3.5f);
    EXPECT_TRUE(s.Dirty());
    // The clock has not moved since the last commit, so the changed speed is pending but has to
    // wait.
    EXPECT_FALSE(s.CommitDue());
    s.SetInt("UserCash", 25);
    EXPECT_TRUE(s.CommitDue());
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(onDisk("test-speed"), "3.5");
    EXPECT_EQ(onDisk("UserCash"), "25");
}

}  // namespace
}  // namespace rt
