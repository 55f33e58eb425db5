#include "engine/store/Store.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/base/Log.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
constexpr int32_t kApplicationId = 0x52545053;  // "RTPS": runtime progress store
constexpr int kBusyTimeoutMs = 50;
constexpr size_t kMaxKeyInMessage = 60;

constexpr const char* kCreateTable =
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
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
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return "another process holds a lock on it (" + text + ")";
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

std::string QuoteKey(const std::string& key) {
    std::string shown = key.size() > kMaxKeyInMessage ? key.substr(0, kMaxKeyInMessage) + "..." : key;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "'" + shown + "'";
}

bool SameValue(const Store::Value& a, const Store::Value& b) {
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<int32_t>(a)) return std::get<int32_t>(a) == std::get<int32_t>(b);
    float fa = std::get<float>(a), fb = std::get<float>(b);
    return std::memcmp(&fa, &fb, sizeof fa) == 0;
}

}  // namespace

struct Store::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_close_v2(db);
    }
};

// What bringing up the database at path_ came to.
struct Store::Attached {
    enum Kind { Ready, Damaged, Unwritable } kind = Ready;
    std::string why;
};

Store::Store(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    try {
        Open();
    } catch (...) {
        // Only allocation can throw here; keep the game running from memory.
        db_.reset();
        memoryOnly_ = true;
    }
}

Store::~Store() {
    if (!memoryOnly_ && Dirty()) {
        log_ = nullptr;  // the log may already be gone
        try {
            Commit();
        } catch (...) {
        }
    }
}

void Store::Open() {
    if (path_.empty()) {
        memoryOnly_ = true;
        return;
    }

    std::string damage;
    std::error_code ec;
    const fs::file_status st = fs::status(path_, ec);
    if (ec && st.type() != fs::file_type::not_found) {
        FailToMemory("cannot look at '" + path_ + "': " + ec.message());
        return;
    }
    if (st.type() == fs::file_type::directory) {
        damage = "a directory is in its place";
    } else if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
        damage = "it is not a regular file";
    } else if (const uintmax_t size = st.type() == fs::file_type::regular ? fs::file_size(path_, ec) : 0;
               !ec && size > 0 && size < 512) {
        // Shorter than the smallest SQLite page; SQLite itself would take some such files
        // (a single byte) for an empty database and write over them.
        damage = "it is too short to be a database: " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
    } else {
        Attached a = Attach();
        if (a.kind == Attached::Ready) return;
        if (a.kind == Attached::Unwritable) {
            FailToMemory("cannot use '" + path_ + "': " + a.why);
            return;
        }
        damage = a.why;
    }

    // The file is not a valid store: move it aside unchanged and start a new one from defaults.
    db_.reset();
    cache_.clear();
    pending_.clear();
    std::string aside, error;
    if (!MoveAside(aside, error)) {
        FailToMemory("'" + path_ + "' is not a valid progress store (" + damage +
                     ") and could not be moved aside (" + error + ")");
        return;
    }
    setAside_ = aside;
    const std::string said = "'" + path_ + "' is not a valid progress store (" + damage +
                             "); moved it aside to '" + aside + "' and started from defaults";
    Attached a = Attach();
    if (a.kind == Attached::Ready) {
        if (log_) log_->Error("store: " + said);
        return;
    }
    cache_.clear();
    FailToMemory(said + ", but cannot make a new store there: " + a.why);
}

namespace {

// What a look at an open database found.
struct Inspection {
    enum Kind { Valid, Fresh, Damaged, Failed } kind = Valid;
    std::string why;
    int rc = SQLITE_OK;
};

// Checks that `db` is a valid store (or a fresh, empty database) and loads its rows into
// `out`. Reads only: the file is not changed.
Inspection Inspect(sqlite3* db, std::map<std::string, Store::Value>& out) {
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

    if (tables == 0 && version == 0 && (appId == 0 || appId == kApplicationId)) return {Inspection::Fresh, {}, SQLITE_OK};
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
    std::map<std::string, Store::Value> rows;
    std::string bad;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            bad = "a key is not text";
            break;
        }
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(k ? k : "", size_t(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_type(stmt, 1);
        if (type == SQLITE_INTEGER) {
            const int64_t v = sqlite3_column_int64(stmt, 1);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                bad = "the value of " + QuoteKey(key) + " is not a 32-bit integer";
                break;
            }
            rows[std::move(key)] = int32_t(v);
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(stmt, 1);
            const float f = static_cast<float>(d);
            if (!std::isfinite(d) || !std::isfinite(f)) {
                bad = "the value of " + QuoteKey(key) + " is not a finite 32-bit float";
                break;
            }
            rows[std::move(key)] = f;
        } else {
            bad = "the value of " + QuoteKey(key) + " is not a number";
            break;
        }
    }
    sqlite3_finalize(stmt);
    if (!bad.empty()) return {Inspection::Damaged, bad};
    if (rc != SQLITE_DONE) return failed(rc);
    out = std::move(rows);
    return {Inspection::Valid, {}, SQLITE_OK};
}

// "file:" URI of a path, for opening it with URI parameters.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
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

// Reads a store that cannot be opened for writing (a WAL file in a read-only directory cannot
// even be read the normal way, as SQLite cannot make its -shm index there). Immutable mode
// reads the main file alone, without locks; good enough to keep playing from memory.
void LoadReadOnly(const std::string& path, std::map<std::string, Store::Value>& out) {
    sqlite3* db = nullptr;
    const std::string uri = FileUri(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        std::map<std::string, Store::Value> rows;
        if (Inspect(db, rows).kind == Inspection::Valid) out = std::move(rows);
    }
    sqlite3_close_v2(db);
}

}  // namespace

Store::Attached Store::Attach() {
    db_ = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    sqlite3* db = db_->db;
    if (rc != SQLITE_OK) return {Attached::Unwritable, Describe(db, rc)};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint a WAL into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const Inspection found = Inspect(db, cache_);
    if (found.kind == Inspection::Damaged) return {Attached::Damaged, found.why};
    if (found.kind == Inspection::Failed) {
        const int primary = found.rc & 0xff;
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) {
            db_.reset();
            LoadReadOnly(path_, cache_);
            return {Attached::Unwritable, found.why + "; the file or its directory is read-only"};
        }
        return {Attached::Unwritable, found.why};
    }

    // The file is a valid store (or a new one). From here on nothing is damage: every
    // failure leaves the file as it is and the store in memory, with what it loaded.
    auto unwritable = [&](int code) -> Attached { return {Attached::Unwritable, Describe(db, code)}; };
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return {Attached::Unwritable, "the file is read-only"};
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return unwritable(rc);
    if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return unwritable(rc);
    if (found.kind == Inspection::Fresh) {
        const std::string init = std::string("BEGIN IMMEDIATE;") + kCreateTable +
                                 ";PRAGMA application_id=" + std::to_string(kApplicationId) +
                                 ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                                 ";COMMIT;";
        if ((rc = Exec(db, init.c_str())) != SQLITE_OK) {
            Attached a = unwritable(rc);
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            return a;
        }
    }
    if ((rc = sqlite3_prepare_v2(db, kUpsert, -1, &db_->upsert, nullptr)) != SQLITE_OK) return unwritable(rc);
    return {Attached::Ready, {}};
}

bool Store::MoveAside(std::string& aside, std::string& error) {
    std::error_code ec;
    auto taken = [&](const std::string& p) {
        std::error_code e;
        return fs::exists(fs::symlink_status(p, e));
    };
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path_ + ".damaged-" + std::to_string(n);
        if (taken(candidate) || taken(candidate + "-wal") || taken(candidate + "-journal")) continue;
        fs::rename(path_, candidate, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        // A WAL or rollback journal belongs to the file it sits beside: it goes along, so the
        // new store does not pick it up. An empty one holds nothing (opening a WAL file to
        // check it makes one) and the shared-memory index is only a cache: both are removed.
        for (const char* side : {"-wal", "-journal"}) {
            if (!taken(path_ + side)) continue;
            const uintmax_t size = fs::file_size(path_ + side, ec);
            if (!ec && size > 0) fs::rename(path_ + side, candidate + side, ec);
            if (ec || size == 0) fs::remove(path_ + side, ec);
        }
        fs::remove(path_ + "-shm", ec);
        aside = std::move(candidate);
        return true;
    }
    error = "no free name for it";
    return false;
}

void Store::FailToMemory(const std::string& why) {
    db_.reset();
    pending_.clear();
    memoryOnly_ = true;
    if (warnedWrite_) return;
    warnedWrite_ = true;
    if (log_) log_->Error("store: " + why + "; progress is kept in memory only for this session");
}

int32_t Store::GetInt(const std::string& key, int32_t def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    if (const int32_t* i = std::get_if<int32_t>(&it->second)) return *i;
    const float f = std::get<float>(it->second);
    if (!(f == f)) return def;  // cannot happen: non-finite floats are refused
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);  // truncates toward zero
}

float Store::GetFloat(const std::string& key, float def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    return static_cast<float>(std::get<int32_t>(it->second));
}

bool Store::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

void Store::SetInt(const std::string& key, int32_t value) { Set(key, value); }

void Store::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        if (refusedKeys_.insert(key).second && log_) {
            const char* what = std::isnan(value) ? "NaN" : value > 0 ? "+inf" : "-inf";
            log_->Warning("store: refused " + std::string(what) + " for key " + QuoteKey(key) +
                          "; the stored value stays");
        }
        return;
    }
    Set(key, value);
}

void Store::Set(const std::string& key, Value value) {
    try {
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            if (SameValue(it->second, value)) return;
            it->second = value;
        } else {
            cache_.emplace(key, value);
        }
        if (!memoryOnly_) pending_[key] = value;
    } catch (...) {
        // Out of memory: the write is lost, the game goes on.
    }
}

bool Store::Commit() {
    try {
        return CommitPending();
    } catch (...) {
        // Out of memory while describing a failure: still never throw to the frame.
        db_.reset();
        pending_.clear();
        memoryOnly_ = true;
        return false;
    }
}

bool Store::CommitPending() {
    if (memoryOnly_ || !db_) {
        pending_.clear();
        return false;
    }
    if (pending_.empty()) return true;
    sqlite3* db = db_->db;
    sqlite3_stmt* up = db_->upsert;
    int rc = Exec(db, "BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        sqlite3_reset(up);
        if (it->first.size() > size_t(std::numeric_limits<int>::max())) {
            rc = SQLITE_TOOBIG;
            break;
        }
        rc = sqlite3_bind_text(up, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK) break;
        if (const int32_t* i = std::get_if<int32_t>(&it->second))
            rc = sqlite3_bind_int64(up, 2, *i);
        else
            rc = sqlite3_bind_double(up, 2, double(std::get<float>(it->second)));
        if (rc != SQLITE_OK) break;
        rc = sqlite3_step(up);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_reset(up);
    sqlite3_clear_bindings(up);
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
        const std::string why = rc == SQLITE_TOOBIG ? "a key is too long" : Describe(db, rc);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        FailToMemory("cannot write '" + path_ + "': " + why);
        return false;
    }
    pending_.clear();
    return true;
}

}  // namespace rt
