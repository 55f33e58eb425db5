#pragma once
// The progress store: 32-bit integers and floats keyed by text, kept in SQLite.
// Reads come from an in-memory cache; writes are visible to every later read at once and are
// committed to disk in one transaction. The engine commits at the end of a frame when
// CommitDue() says so, and always at scene load and at quit.
//
// Behaviour in detail:
// - Missing keys read as the default (0 / 0.0f unless one is given). There is no deletion.
// - A key holds one type, the one last written. Reading it as the other type converts:
//   GetFloat of an int is static_cast<float> (exact up to |v| <= 2^24, nearest float above);
//   GetInt of a float truncates toward zero and clamps to [INT32_MIN, INT32_MAX].
// - Only values that differ from the file are written: writing the value a key already holds
//   (same type, same bits), or changing it and changing it back before a commit, writes nothing.
// - Two kinds of key. Progress (every key unless declared otherwise) is committed at the end of
//   the frame that wrote it. Values of the run (declared with DeclareRunValues: written every
//   frame, read only within the run, like a speed shown on the dashboard) never make a commit
//   of their own more often than every kRunValueCommitSeconds; they ride with the next commit.
// - Floats are stored bit-exact (as SQLite REAL, which holds every finite float exactly,
//   -0.0f and denormals included).
// - The file is SQLite in WAL mode with synchronous=NORMAL: a commit syncs nothing. Closing a
//   store that was already there syncs its log once and keeps it beside the file while it is
//   short (the next start appends to it, making no new log); a store made this session, or a
//   log longer than Connection::kKeptLogBytes, is checkpointed at close (the log synced, then
//   the file) and the log removed. Either way everything committed is on disk once the store
//   has closed. Its schema version is PRAGMA user_version (1) and PRAGMA application_id marks
//   it as ours. A new file is made in one immediate transaction (create if missing), so two
//   programs opening a new file at once both get the same store. Keys and values reach SQL
//   only as bound parameters.
// - At open the file is checked (PRAGMA quick_check, schema, every row). A row whose key is not
//   text or whose value is not a 32-bit number is skipped, and said on the log (one warning a
//   row, the first few); the other rows load. A file that is not a store at all (not SQLite,
//   truncated, corrupt by SQLite's own check, another SQLite database, a newer schema version,
//   a directory in its place) is renamed, unchanged, to "<path>.damaged-N" (first free N >= 1;
//   a non-empty -wal or -journal beside it goes along as "<path>.damaged-N-wal"), a new store is
//   made at `path`, and ONE Log::Error line says so. An empty (0-byte) file is a new store, not
//   damage: that is what SQLite leaves when it created a file and never wrote it. A non-empty
//   file shorter than 512 bytes (the smallest SQLite page) is damage.
// - A store that cannot be written (a full disk, a read-only file or directory, a lock held by
//   another program past the busy timeout) keeps every value in memory: what the file held is
//   loaded all the same (read without writing anything if it must be), every write stays
//   readable and pending, and the commit is tried again after a back-off (kFirstRetrySeconds,
//   doubling up to kLastRetrySeconds, on the store's clock) until it succeeds. ONE Log::Error
//   line says why when saving stops and one line when it goes again; TakeNotice() tells the
//   program at each stop, to tell the player. Only a file that could not even be read (values unknown)
//   is never written: saving then stays off for the session, so nothing unknown is overwritten.
// - Nothing throws out of the store. A call at play waits on a lock at most the busy timeout
//   (kBusyTimeoutMs); opening waits at most kOpenBusyTimeoutMs, for another program that is
//   making the same file.
// - An empty path is memory-only by design: MemoryOnly() is true, Commit() returns false,
//   nothing is pending and nothing is logged.
// - The destructor commits what is still pending, silently (the log may be gone by then).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Log;

class Store {
public:
    using Value = std::variant<int32_t, float>;
    static constexpr double kRunValueCommitSeconds = 1.0;
    static constexpr double kFirstRetrySeconds = 1.0;
    static constexpr double kLastRetrySeconds = 30.0;
    static constexpr int kBusyTimeoutMs = 50;
    static constexpr int kOpenBusyTimeoutMs = 1000;

    // Declares keys as values of the run, for every store made after; the game declares its
    // table once, beside its keys. Returns true (for use in a static initialiser).
    static bool DeclareRunValues(std::span<const char* const> keys);

    // Opens (or creates) the store file at `path`. An empty path keeps the store in memory only.
    // A file that is not a valid store is moved aside unchanged and play starts from defaults;
    // a store that cannot be written keeps working from memory and tries again later. Both say
    // so once on the log.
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

    // A key looked up once (when a script starts), for a value read or written every frame
    // with no lookup by name. It stays good for the store's life, whether or not the key holds
    // a value yet; reads and writes through it behave exactly as those by name. A default
    // handle names no key: it reads the default and writes nothing.
    class Handle {
    public:
        Handle() = default;
        bool valid() const { return index_ >= 0; }

    private:
        friend class Store;
        explicit Handle(int index) : index_(index) {}
        int index_ = -1;
    };
    Handle Resolve(const std::string& key);
    int32_t GetInt(Handle key, int32_t def = 0) const;
    float GetFloat(Handle key, float def = 0.0f) const;
    void SetInt(Handle key, int32_t value);
    void SetFloat(Handle key, float value);

    // Every key with its value, in key order.
    const std::map<std::string, Value>& All() const { return values_; }

    // The clock of back-offs and of the values of the run, in seconds (the engine gives its
    // real-time clock, so tests step it exactly). The default is the system's steady clock.
    // Times already taken (the open, a failed first try) count from the moment the clock is set.
    void SetClock(std::function<double()> now);

    // True when writes wait to reach the file.
    bool Dirty() const { return Pending() > 0; }
    // How many values wait to reach the file.
    int Pending() const { return pendingProgress_ + pendingRunValues_; }
    // True when a commit at the end of this frame is called for: progress is pending, or values
    // of the run have waited long enough; and no back-off after a failed commit is running.
    bool CommitDue() const;
    // Writes every pending value in one transaction, now. True when they are all on disk; false
    // when the store cannot write (then they stay pending, and readable).
    bool Commit();
    // True when the store is not saving to its file: no path, or the file cannot be written
    // right now.
    bool MemoryOnly() const { return !saving_; }
    // True once each time saving stops (the first time, and again after saving went again), or
    // once when a damaged file was set aside: the player is to be told.
    bool TakeNotice() { return std::exchange(notice_, false); }
    // How many commits have written to the file so far (for a host that copies the file on).
    uint64_t Commits() const { return commits_; }
    const std::string& Path() const { return path_; }
    // Where a damaged file was moved, if that happened at open.
    const std::string& SetAsidePath() const { return setAside_; }

private:
    // What the store knows of a key beyond its value.
    struct Slot {
        std::map<std::string, Value>::iterator value;  // into values_
        Value disk;                                    // what the file holds, when onDisk
        bool onDisk = false;
        bool pending = false;  // value differs from the file
        bool runValue = false;
    };
    class Connection;
    void Open();
    bool Reattach();
    void Adopt(std::map<std::string, Value>& rows);
    // A resolved key: its slot once the key holds a value.
    struct Resolved {
        std::string key;
        Slot* slot = nullptr;
    };
    Slot& Add(const std::string& key, const Value& value);
    void Set(const std::string& key, Value value);
    void Write(Slot* slot, const std::string& key, const Value& value);
    bool Finite(const std::string& key, float value);
    const Slot* Find(Handle key) const;
    void MarkPending(Slot& slot, bool pending);
    bool CommitPending();
    void StopSaving(const std::string& why, bool retry);
    void ReportSkipped(const std::vector<std::string>& skipped);
    double Now() const;

    std::string path_;
    Log* log_ = nullptr;
    std::unique_ptr<Connection> db_;
    std::map<std::string, Value> values_;
    std::map<std::string, Slot> slots_;   // the same keys as values_
    std::vector<Resolved> resolved_;      // by handle
    std::map<std::string, int> handles_;  // key -> handle, for the keys resolved so far
    int pendingProgress_ = 0, pendingRunValues_ = 0;
    bool saving_ = false;    // the last open or commit reached the file
    bool canRetry_ = false;  // the values are known, so writing them later is safe
    bool troubleLogged_ = false;
    bool notice_ = false, noticeGiven_ = false;
    double lastCommitAt_ = 0, retryAt_ = 0, backoff_ = 0;
    std::function<double()> now_;
    uint64_t commits_ = 0;
    std::string setAside_;
    std::set<std::string> refusedKeys_;  // keys already warned about a non-finite float
};

}  // namespace rt
