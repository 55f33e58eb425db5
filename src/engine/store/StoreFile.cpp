#include "engine/store/StoreFile.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
constexpr int32_t kApplicationId = 0x52545053;  // "RTPS": runtime progress store
constexpr size_t kMaxKeyInMessage = 60;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM progress";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO progress(key, value) VALUES(?1, ?2)";

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The last error of `db` as one line of text, with the system error when there is one.
std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another process holds a lock on it (" + text + ")";
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0) {
        text += " (";
        text += std::strerror(sys);
        text += ")";
    }
    return text;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a statement that yields one integer (a count or a pragma).
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out = 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Runs PRAGMA quick_check; `problem` is empty when it says "ok".
int QuickCheck(sqlite3* db, std::string& problem) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            std::string line = text ? reinterpret_cast<const char*>(text) : "";
            if (line != "ok") problem = line.empty() ? "quick_check failed" : line;
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// What a look at an open database found.
struct Inspection {
    enum Kind { Valid, Fresh, Damaged, Failed } kind = Valid;
    std::string why;
    int rc = SQLITE_OK;
};

// The value of the current row of `stmt` as a store value; empty `why` when it is one.
Store::Value RowValue(sqlite3_stmt* stmt, const std::string& key, std::string& why) {
    const int type = sqlite3_column_type(stmt, 1);
    if (type == SQLITE_INTEGER) {
        const int64_t v = sqlite3_column_int64(stmt, 1);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) return int32_t(v);
        why = "the value of " + storefile::QuoteKey(key) + " is not a 32-bit integer";
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(stmt, 1);
        const float f = static_cast<float>(d);
        if (std::isfinite(d) && std::isfinite(f)) return f;
        why = "the value of " + storefile::QuoteKey(key) + " is not a finite 32-bit float";
    } else {
        why = "the value of " + storefile::QuoteKey(key) + " is not a number";
    }
    return int32_t(0);
}

// Checks that `db` is a valid store (or a fresh, empty database) and loads its rows into
// `out`, skipping rows that are not store values. Reads only: the file is not changed.
Inspection Inspect(sqlite3* db, storefile::Rows& out, std::vector<std::string>& skipped) {
    auto failed = [&](int code) -> Inspection {
        if (IsDamage(code)) return {Inspection::Damaged, Describe(db, code), code};
        return {Inspection::Failed, Describe(db, code), code};
    };
    int rc;
    int64_t tables = 0, version = 0, appId = 0;
    if ((rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK) return failed(rc);
    std::string problem;
    if ((rc = QuickCheck(db, problem)) != SQLITE_OK) return failed(rc);
    if (!problem.empty()) return {Inspection::Damaged, "integrity check: " + problem};
    if ((rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK) return failed(rc);
    if ((rc = QueryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK) return failed(rc);

    if (tables == 0 && version == 0 && (appId == 0 || appId == kApplicationId)) {
        out.clear();
        skipped.clear();
        return {Inspection::Fresh, {}, SQLITE_OK};
    }
    if (appId != kApplicationId || version < 1)
        return {Inspection::Damaged, "another SQLite database, without the progress table"};
    if (version > kSchemaVersion)
        return {Inspection::Damaged, "schema version " + std::to_string(version) + " is newer than version " +
                                         std::to_string(kSchemaVersion) + " of this build"};
    // Version 1 is the only one so far; older versions would be migrated after this check.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        if (IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR)
            return {Inspection::Damaged, "no usable progress table: " + Describe(db, rc)};
        return failed(rc);
    }
    storefile::Rows rows;
    std::vector<std::string> bad;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int keyType = sqlite3_column_type(stmt, 0);  // before reading converts it
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(k ? k : "", size_t(sqlite3_column_bytes(stmt, 0)));
        if (keyType != SQLITE_TEXT) {
            bad.push_back("a key that is not text (" + storefile::QuoteKey(key) + ")");
            continue;
        }
        std::string why;
        Store::Value v = RowValue(stmt, key, why);
        if (!why.empty())
            bad.push_back(std::move(why));
        else
            rows[std::move(key)] = v;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failed(rc);
    out = std::move(rows);
    skipped = std::move(bad);
    return {Inspection::Valid, {}, SQLITE_OK};
}

// "file:" URI of a path, for opening it with URI parameters.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Opens `uri` and inspects it, writing nothing. `exclusive` keeps a WAL's index in the process's
// memory instead of the shared-memory file, so nothing needs to grow on disk; SQLite wants the
// file open for writing for that (and then takes its write lock), but nothing is written and
// closing checkpoints nothing. Without it the file is opened read-only.
bool ReadWith(const std::string& uri, bool exclusive, storefile::Rows& rows, std::vector<std::string>& skipped) {
    sqlite3* db = nullptr;
    bool ok = false;
    const int flags = (exclusive ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, Store::kBusyTimeoutMs);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!exclusive || Exec(db, "PRAGMA locking_mode=EXCLUSIVE") == SQLITE_OK) {
            const Inspection found = Inspect(db, rows, skipped);
            ok = found.kind == Inspection::Valid || found.kind == Inspection::Fresh;
        }
    }
    sqlite3_close_v2(db);
    return ok;
}

}  // namespace

namespace storefile {

std::string QuoteKey(const std::string& key) {
    std::string shown = key.size() > kMaxKeyInMessage ? key.substr(0, kMaxKeyInMessage) + "..." : key;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "'" + shown + "'";
}

bool SameValue(const Store::Value& a, const Store::Value& b) {
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<int32_t>(a)) return std::get<int32_t>(a) == std::get<int32_t>(b);
    // Bit for bit: -0.0f is not 0.0f here, and a float is never NaN in the store.
    float fa = std::get<float>(a), fb = std::get<float>(b);
    return std::memcmp(&fa, &fb, sizeof fa) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

bool LoadReadOnly(const std::string& path, bool readOnly, Rows& rows, std::vector<std::string>& skipped) {
    // A full disk cannot grow the shared-memory index a WAL store is normally read through,
    // and a read-only directory cannot even hold one: read with the index in memory (the WAL's
    // last commits included, under the usual locks). Immutable mode reads the main file alone
    // and ignores locks, so it is only for a file that no one can be writing.
    if (ReadWith(FileUri(path), true, rows, skipped)) return true;
    return readOnly && ReadWith(FileUri(path) + "?immutable=1", false, rows, skipped);
}

bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    std::error_code ec;
    auto taken = [&](const std::string& p) {
        std::error_code e;
        return fs::exists(fs::symlink_status(p, e));
    };
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (taken(candidate) || taken(candidate + "-wal") || taken(candidate + "-journal")) continue;
        fs::rename(path, candidate, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        // A WAL or rollback journal belongs to the file it sits beside: it goes along, so the
        // new store does not pick it up. An empty one holds nothing (opening a WAL file to
        // check it makes one) and the shared-memory index is only a cache: both are removed.
        for (const char* side : {"-wal", "-journal"}) {
            if (!taken(path + side)) continue;
            const uintmax_t size = fs::file_size(path + side, ec);
            if (!ec && size > 0) fs::rename(path + side, candidate + side, ec);
            if (ec || size == 0) fs::remove(path + side, ec);
        }
        fs::remove(path + "-shm", ec);
        aside = std::move(candidate);
        return true;
    }
    error = "no free name for it";
    return false;
}

}  // namespace storefile

Store::Connection::~Connection() {
    sqlite3_finalize(upsert_);
    if (keepable_ && KeepLog()) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
}

bool Store::Connection::KeepLog() {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK || size == 0 || size > kKeptLogBytes) return false;
    // One sync of the log makes every commit in it durable, as the checkpoint's would; a log
    // SQLite made this session has its folder synced with it.
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

storefile::Opened Store::Connection::Open(const std::string& path, storefile::Rows& rows,
                                          std::vector<std::string>& skipped) {
    using storefile::Opened;
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return {Opened::Unwritable, ::rt::Describe(db_, rc)};
    sqlite3_extended_result_codes(db_, 1);
    // Another program may be making this very file: wait for it rather than fail.
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint a WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Inspection found = Inspect(db_, rows, skipped);
    if (found.kind == Inspection::Damaged) return {Opened::Damaged, found.why};
    if (found.kind == Inspection::Failed) {
        const int primary = found.rc & 0xff;
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
            return {Opened::Unwritable, found.why + "; the file or its directory is read-only", false, true};
        return {Opened::Unwritable, found.why};
    }

    // The file is a valid store (or a new one) and its rows are loaded. From here on nothing is
    // damage: every failure leaves the file as it is, with what it holds known.
    auto unwritable = [&](int code) -> Opened { return {Opened::Unwritable, Describe(code), true}; };
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_db_readonly(db_, "main") == 1) return {Opened::Unwritable, "the file is read-only", true, true};
    const bool made = found.kind == Inspection::Fresh;
    if (made) {
        // Create if missing, in the store's final journal mode, under the write lock: whoever
        // comes second finds the table made and loads it instead. Switching an empty file to
        // the write-ahead log writes its header once, and the table is made in a new log;
        // neither is synced here, as a store whose making is lost is simply new again, and the
        // close syncs both. Over a log a crash left behind, SQLite syncs the new log's header
        // as always, so none of the old frames can ever read as new.
        std::error_code ec;
        const bool newLog = fs::file_size(path + "-wal", ec) == 0 || ec;
        if ((rc = Exec(db_, "PRAGMA synchronous=OFF")) != SQLITE_OK) return unwritable(rc);
        if ((rc = Exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return unwritable(rc);
        if (!newLog && (rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return unwritable(rc);
        if ((rc = Exec(db_, "BEGIN IMMEDIATE")) != SQLITE_OK) return unwritable(rc);
        found = Inspect(db_, rows, skipped);
        if (found.kind == Inspection::Fresh) {
            const std::string init = std::string(kCreateTable) +
                                     ";PRAGMA application_id=" + std::to_string(kApplicationId) +
                                     ";PRAGMA user_version=" + std::to_string(kSchemaVersion);
            rc = Exec(db_, init.c_str());
        } else if (found.kind != Inspection::Valid) {
            rc = found.rc != SQLITE_OK ? found.rc : SQLITE_CORRUPT;
        }
        if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
        if (rc != SQLITE_OK) {
            Opened o = found.kind == Inspection::Damaged ? Opened{Opened::Damaged, found.why} : unwritable(rc);
            Abandon();
            return o;
        }
    }
    if ((rc = SetJournalMode()) != SQLITE_OK) return unwritable(rc);
    if ((rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr)) != SQLITE_OK) return unwritable(rc);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A store made now is checkpointed when it closes, which syncs its main file (whose header
    // was written unsynced above) once; a store that was already there can keep its log.
    keepable_ = !made;
    return {Opened::Ready, {}, true};
}

int Store::Connection::SetJournalMode() {
    int rc = Exec(db_, "PRAGMA journal_mode=WAL");
    return rc == SQLITE_OK ? Exec(db_, "PRAGMA synchronous=NORMAL") : rc;
}

int Store::Connection::Begin() { return Exec(db_, "BEGIN IMMEDIATE"); }

int Store::Connection::Put(const std::string& key, const Store::Value& value) {
    sqlite3_reset(upsert_);
    if (key.size() > size_t(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
    int rc = sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) return rc;
    if (const int32_t* i = std::get_if<int32_t>(&value))
        rc = sqlite3_bind_int64(upsert_, 2, *i);
    else
        rc = sqlite3_bind_double(upsert_, 2, double(std::get<float>(value)));
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Store::Connection::End() { return Exec(db_, "COMMIT"); }

void Store::Connection::Abandon() {
    if (db_ && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
}

std::string Store::Connection::Describe(int rc) const {
    return (rc & 0xff) == SQLITE_TOOBIG ? "a key is too long" : ::rt::Describe(db_, rc);
}

}  // namespace rt
