#pragma once
// The progress store: 32-bit integers and floats keyed by text, kept in SQLite.
// Reads come from an in-memory cache; writes are visible to every later read at once and are
// committed to disk in one transaction by Commit() (the engine calls it at the end of every
// frame that wrote something, at scene load and at quit).
//
// Behaviour in detail:
// - Missing keys read as the default (0 / 0.0f unless one is given). There is no deletion.
// - A key holds one type, the one last written. Reading it as the other type converts:
//   GetFloat of an int is static_cast<float> (exact up to |v| <= 2^24, nearest float above);
//   GetInt of a float truncates toward zero and clamps to [INT32_MIN, INT32_MAX].
// - Writing the value a key already holds (same type, same bits) is a no-op and leaves
//   Dirty() alone.
// - Floats are stored bit-exact (as SQLite REAL, which holds every finite float exactly,
//   -0.0f and denormals included).
// - The file is SQLite in WAL mode with synchronous=NORMAL and a 50 ms busy timeout; its
//   schema version is PRAGMA user_version (1) and PRAGMA application_id marks it as ours.
//   Keys and values reach SQL only as bound parameters.
// - At open the file is checked (PRAGMA quick_check, schema, every row). A file that is not a
//   valid store (not SQLite, truncated, corrupt, another SQLite database, a newer schema
//   version, a directory in its place, a row whose value is not a 32-bit number) is renamed,
//   unchanged, to "<path>.damaged-N" (first free N >= 1; a non-empty -wal or -journal beside
//   it goes along as "<path>.damaged-N-wal"), a new store is made at `path`, and ONE
//   Log::Error line says so. An empty (0-byte) file is a new store, not damage: that is what
//   SQLite leaves when it created a file and never wrote it. A non-empty file shorter than
//   512 bytes (the smallest SQLite page) is damage.
// - A store that cannot be opened or written (read-only file or directory, full disk, a lock
//   held by another process past the busy timeout) goes memory-only for the rest of the
//   session: values already loaded (a store in a read-only directory is read in SQLite's
//   immutable mode, its main file alone) and every later write stay readable, Commit() returns
//   false and writes nothing, and ONE Log::Error line says so. The file is never moved aside
//   for these reasons, and the store never retries (a retry could stall a frame again).
// - Nothing throws out of the store. No call waits on a lock longer than the busy timeout.
// - An empty path is memory-only by design: MemoryOnly() is true, Commit() returns false,
//   nothing is logged.
// - The destructor commits what is still pending, silently (the log may be gone by then).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace rt {

class Log;

class Store {
public:
    using Value = std::variant<int32_t, float>;

    // Opens (or creates) the store file at `path`. An empty path keeps the store in memory only.
    // A file that is not a valid store is moved aside unchanged and play starts from defaults;
    // a store that cannot be written keeps working from memory. Both say so once on the log.
    explicit Store(std::string path, Log* log = nullptr);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    void SetInt(const std::string& key, int32_t value);
    // Non-finite values are refused (logged once per key) and leave the stored value alone.
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;

    // Every key with its value, in key order.
    const std::map<std::string, Value>& All() const { return cache_; }

    // True when writes wait for Commit(). Always false once the store runs from memory.
    bool Dirty() const { return !pending_.empty(); }
    // Writes pending changes in one transaction. Returns false when the store runs from memory
    // (then, or when this commit failed and made it so, the pending changes are dropped from
    // the queue; their values stay readable).
    bool Commit();
    // True when the file could not be opened or written and the store lives in memory only.
    bool MemoryOnly() const { return memoryOnly_; }
    const std::string& Path() const { return path_; }
    // Where a damaged file was moved, if that happened at open.
    const std::string& SetAsidePath() const { return setAside_; }

private:
    struct Db;
    struct Attached;
    void Open();
    Attached Attach();
    bool MoveAside(std::string& aside, std::string& error);
    void Set(const std::string& key, Value value);
    bool CommitPending();
    void FailToMemory(const std::string& why);
    std::string path_;
    Log* log_ = nullptr;
    std::unique_ptr<Db> db_;
    std::map<std::string, Value> cache_;
    std::map<std::string, Value> pending_;
    bool memoryOnly_ = false;
    bool warnedWrite_ = false;
    std::string setAside_;
    std::set<std::string> refusedKeys_;  // keys already warned about a non-finite float
};

}  // namespace rt
