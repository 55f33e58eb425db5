/*
 * Keeps numbers in memory and sends the changed ones to an SQLite file in transactions. Opening
 * loads the rows through Adopt. Setters by name and by handle meet in Write, which compares the
 * new value with what the file is known to hold and marks the slot pending or not. CommitDue tells
 * the caller when Commit is worth calling; it writes the pending slots and clears their marks once
 * the transaction has ended well. When the file refuses, StopSaving sets a back-off, and a later
 * commit opens the file again through Reattach.
 */
#include "engine/store/Store.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/base/Log.h"
#include "engine/store/StoreFile.h"

namespace rt {

namespace fs = std::filesystem;
using storefile::QuoteKey;
using storefile::SameValue;

namespace {

// Bad rows said one by one on the log, then as a count.
constexpr size_t kSkippedRowsShown = 5;
// Clock readings are sums of float frame times: fifty 0.02 s frames make a second.
constexpr double kClockEpsilon = 1e-5;

// A static inside a function is built on first use, so static initialisers in other files can
// declare keys whatever order they run in.
std::set<std::string>& RunValueKeys() {
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

// The set is read when a key gets its slot, so declaring a key later does not change a slot that
// exists.
bool Store::DeclareRunValues(std::span<const char* const> keys) {
    for (const char* k : keys) RunValueKeys().insert(k);
    return true;
}

Store::Store(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    try {
        Open();
    } catch (...) {
        // Only allocation can throw here; keep the game running from memory.
        db_.reset();
        saving_ = false;
        canRetry_ = false;
    }
}

Store::~Store() {
    if (Dirty()) {
        log_ = nullptr;  // the log may already be gone
        Commit();
    }
}

double Store::Now() const {
    if (now_) return now_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Store::SetClock(std::function<double()> now) {
    now_ = std::move(now);
    // Two clocks may start from different zeros, so times taken on the old one mean nothing on the
    // new. With a back-off of 1 and a new clock reading 10, the next try is due at 11.
    lastCommitAt_ = Now();
    if (!saving_) retryAt_ = lastCommitAt_ + backoff_;
}

// Looks at what is at the path before SQLite does, then ends in one of three ways: saving, running
// from memory with or without later tries, or moving a damaged file aside and making a new one.
void Store::Open() {
    if (path_.empty()) return;

    std::string damage;
    std::error_code ec;
    const fs::file_status st = fs::status(path_, ec);
    // A missing file may set the error code too, but that is a normal first start, so only other
    // errors stop here.
    if (ec && st.type() != fs::file_type::not_found) {
        StopSaving("cannot look at '" + path_ + "': " + ec.message(), false);
        return;
    }
    storefile::Rows rows;
    std::vector<std::string> skipped;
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
        db_ = std::make_unique<Connection>();
        storefile::Opened o = db_->Open(path_, rows, skipped);
        // The connection goes before the read-only load or the move aside, which work on the same
        // path.
        if (o.kind != storefile::Opened::Ready) db_.reset();
        if (o.kind == storefile::Opened::Ready) {
            Adopt(rows);
            ReportSkipped(skipped);
            saving_ = canRetry_ = true;
            lastCommitAt_ = Now();
            return;
        }
        if (o.kind == storefile::Opened::Unwritable) {
            // What the file holds loads all the same, and saving is tried again later.
            const bool known = o.readable || storefile::LoadReadOnly(path_, o.readOnly, rows, skipped);
            if (known) {
                Adopt(rows);
                ReportSkipped(skipped);
            }
            canRetry_ = known;
            StopSaving("cannot write '" + path_ + "': " + o.why +
                           (known ? "" : "; it could not be read either, so play starts from defaults"),
                       known);
            return;
        }
        damage = o.why;
    }

    // The file is not a valid store: move it aside unchanged and start a new one from defaults.
    notice_ = noticeGiven_ = true;
    std::string aside, error;
    if (!storefile::MoveAside(path_, aside, error)) {
        StopSaving("'" + path_ + "' is not a valid progress store (" + damage + ") and could not be moved aside (" +
                       error + ")",
                   false);
        return;
    }
    setAside_ = aside;
    const std::string said = "'" + path_ + "' is not a valid progress store (" + damage + "); moved it aside to '" +
                             aside + "' and started from defaults";
    // The failed open was handed this map as well; nothing it may have left there must reach the
    // new store.
    rows.clear();
    db_ = std::make_unique<Connection>();
    storefile::Opened o = db_->Open(path_, rows, skipped);
    canRetry_ = true;  // what the new file should hold is known: the defaults and what play writes
    if (o.kind == storefile::Opened::Ready) {
        Adopt(rows);
        saving_ = true;
        lastCommitAt_ = Now();
        if (log_) log_->Error("store: " + said);
        return;
    }
    db_.reset();
    StopSaving(said + ", but cannot make a new store there: " + o.why, true);
}

// Puts a new key into both maps and links a handle that was resolved before the key had a value.
// Map nodes do not move and nothing is erased, so the iterator in the slot and the Slot pointer in
// resolved_ stay good for the store's life.
Store::Slot& Store::Add(const std::string& key, const Value& value) {
    Slot slot;
    slot.value = values_.emplace(key, value).first;
    // Has no meaning until onDisk is set; the comparisons test that flag first.
    slot.disk = value;
    slot.runValue = RunValueKeys().count(key) != 0;
    Slot& added = slots_.emplace(key, slot).first->second;
    if (auto h = handles_.find(key); h != handles_.end()) resolved_[size_t(h->second)].slot = &added;
    return added;
}

void Store::Adopt(std::map<std::string, Value>& rows) {
    for (auto& [key, value] : rows) Add(key, value).onDisk = true;
}

void Store::ReportSkipped(const std::vector<std::string>& skipped) {
    if (!log_) return;
    for (size_t i = 0; i < skipped.size() && i < kSkippedRowsShown; ++i)
        log_->Warning("store: skipped a row of '" + path_ + "': " + skipped[i] + "; the other rows are loaded");
    if (skipped.size() > kSkippedRowsShown)
        log_->Warning("store: skipped " + std::to_string(skipped.size() - kSkippedRowsShown) + " more bad rows of '" +
                      path_ + "'");
}

// `retry` only picks the wording of the log line; whether a later try happens rests on canRetry_,
// which the caller sets.
void Store::StopSaving(const std::string& why, bool retry) {
    saving_ = false;
    // Repeated failures wait 1, 2, 4, 8, 16 and then 30 seconds, since 32 is cut to the limit. A
    // commit that succeeds sets backoff_ to 0, so the next stop starts at 1 again.
    backoff_ = backoff_ <= 0 ? kFirstRetrySeconds : std::min(backoff_ * 2, kLastRetrySeconds);
    retryAt_ = Now() + backoff_;
    // notice_ is cleared when the program takes it, while noticeGiven_ stays set, so failed
    // retries during the same stop do not raise it again.
    if (!noticeGiven_) notice_ = noticeGiven_ = true;
    if (troubleLogged_ || !log_) return;
    troubleLogged_ = true;
    log_->Error("store: " + why +
                (retry ? "; progress is kept in memory and saving is tried again"
                       : "; progress is kept in memory only for this session"));
}

// ---------------------------------------------------------------------------------------------
// Values

namespace {
int32_t AsInt(const Store::Value& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    const float f = std::get<float>(v);  // finite: non-finite floats are refused
    // The limit is 2^31 because a float holds that exactly and cannot hold INT32_MAX. A cast out
    // of range would be undefined behaviour: 3e9 gives 2147483647 here, while -2^31 itself fits
    // and goes on to the cast.
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);  // truncates toward zero
}

float AsFloat(const Store::Value& v) {
    if (const float* f = std::get_if<float>(&v)) return *f;
    return static_cast<float>(std::get<int32_t>(v));
}
}  // namespace

int32_t Store::GetInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : AsInt(it->second);
}

float Store::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : AsFloat(it->second);
}

bool Store::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Store::SetInt(const std::string& key, int32_t value) { Set(key, value); }

void Store::SetFloat(const std::string& key, float value) {
    if (Finite(key, value)) Set(key, value);
}

bool Store::Finite(const std::string& key, float value) {
    if (std::isfinite(value)) return true;
    // insert reports true only the first time, so a key is warned about once, even if it is given
    // NaN first and an infinity later.
    if (refusedKeys_.insert(key).second && log_) {
        const char* what = std::isnan(value) ? "NaN" : value > 0 ? "+inf" : "-inf";
        log_->Warning("store: refused " + std::string(what) + " for key " + QuoteKey(key) + "; the stored value stays");
    }
    return false;
}

void Store::Set(const std::string& key, Value value) {
    auto it = slots_.find(key);
    Write(it != slots_.end() ? &it->second : nullptr, key, value);
}

void Store::Write(Slot* slot, const std::string& key, const Value& value) {
    try {
        if (slot) {
            // The pending mark was settled when this value was put there, so it can stay as it is.
            if (SameValue(slot->value->second, value)) return;
            slot->value->second = value;
        } else {
            slot = &Add(key, value);
        }
        // Nothing waits for a file that is never written.
        const bool writes = !path_.empty() && (saving_ || canRetry_);
        // Compared with the file's value and not the previous one: with 5 in the file, writing 6
        // marks the slot pending and writing 5 again clears the mark.
        MarkPending(*slot, writes && !(slot->onDisk && SameValue(slot->disk, value)));
    } catch (...) {
        // Out of memory: the write is lost, the game goes on.
    }
}

// ---------------------------------------------------------------------------------------------
// Handles

Store::Handle Store::Resolve(const std::string& key) {
    // Resolving a key again gives the same handle, so a key has one entry for Add to link.
    if (auto h = handles_.find(key); h != handles_.end()) return Handle(h->second);
    try {
        Resolved r;
        r.key = key;
        if (auto it = slots_.find(key); it != slots_.end()) r.slot = &it->second;
        resolved_.push_back(std::move(r));
        // Handles carry an index and not a pointer, because the vector may move its elements as it
        // grows.
        const int index = int(resolved_.size()) - 1;
        handles_.emplace(key, index);
        return Handle(index);
    } catch (...) {
        return Handle();  // out of memory: a handle that names nothing
    }
}

// Null both for a handle that names nothing and for a key with no value yet; the getters answer
// both with the default.
const Store::Slot* Store::Find(Handle key) const { return key.valid() ? resolved_[size_t(key.index_)].slot : nullptr; }

int32_t Store::GetInt(Handle key, int32_t def) const {
    const Slot* slot = Find(key);
    return slot ? AsInt(slot->value->second) : def;
}

float Store::GetFloat(Handle key, float def) const {
    const Slot* slot = Find(key);
    return slot ? AsFloat(slot->value->second) : def;
}

void Store::SetInt(Handle key, int32_t value) {
    if (!key.valid()) return;
    Resolved& r = resolved_[size_t(key.index_)];
    // r.slot is null until the key's first value. Write then calls Add, which fills in this entry
    // through handles_, so the next write needs no lookup.
    Write(r.slot, r.key, value);
}

void Store::SetFloat(Handle key, float value) {
    if (!key.valid()) return;
    Resolved& r = resolved_[size_t(key.index_)];
    if (Finite(r.key, value)) Write(r.slot, r.key, value);
}

void Store::MarkPending(Slot& slot, bool pending) {
    // Leaving early when nothing changes keeps each counter equal to the number of its slots that
    // are pending.
    if (slot.pending == pending) return;
    slot.pending = pending;
    int& count = slot.runValue ? pendingRunValues_ : pendingProgress_;
    count += pending ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Commits

bool Store::CommitDue() const {
    if (!Dirty() || !(saving_ || canRetry_)) return false;
    const double now = Now();
    // The back-off is checked here and not in Commit, so a direct call to Commit tries the file at
    // once.
    if (!saving_ && now + kClockEpsilon < retryAt_) return false;
    // Progress goes out at once, while values of the run wait a full second after the last commit.
    // The epsilon covers rounding: 0.999995 elapsed counts as a second.
    return pendingProgress_ > 0 || now - lastCommitAt_ + kClockEpsilon >= kRunValueCommitSeconds;
}

bool Store::Commit() {
    try {
        return CommitPending();
    } catch (...) {
        // Out of memory while describing a failure: still never throw to the frame. The values
        // stay pending for the next try.
        db_.reset();
        // canRetry_ keeps its value, so if the contents are known a later commit can open the file
        // again.
        saving_ = false;
        return false;
    }
}

bool Store::Reattach() {
    db_ = std::make_unique<Connection>();
    storefile::Rows rows;
    std::vector<std::string> skipped;
    storefile::Opened o = db_->Open(path_, rows, skipped);
    // Whatever the reason, a file that does not open is left where it is; only Open moves one
    // aside.
    if (o.kind != storefile::Opened::Ready) {
        db_.reset();
        StopSaving("cannot write '" + path_ + "': " + o.why, true);
        return false;
    }
    // The file holds what it held at open (this is the one program writing it) or, after a
    // failed first creation, nothing: whatever differs from memory is written.
    for (auto& [key, slot] : slots_) {
        auto row = rows.find(key);
        slot.onDisk = row != rows.end();
        if (slot.onDisk) slot.disk = row->second;
        // Memory wins over the file: with 3 in the file and 4 in memory, the slot becomes pending
        // and 4 is written. The marks are worked out afresh, since those from before the failure
        // may no longer match the file.
        MarkPending(slot, !(slot.onDisk && SameValue(slot.disk, slot.value->second)));
    }
    // Keys that only the file holds join the cache as already on disk, so they are not written
    // back.
    for (auto& [key, value] : rows)
        if (!slots_.count(key)) Add(key, value).onDisk = true;
    return true;
}

bool Store::CommitPending() {
    if (path_.empty() || !(saving_ || canRetry_)) return false;
    // Applies only while saving works. After a stop the code goes on even with nothing pending,
    // and an empty transaction that succeeds turns saving on again.
    if (saving_ && !Dirty()) return true;
    if (!db_ && !Reattach()) return false;
    // rc carries the first failure along: a failed Put ends the loop and skips End, and the branch
    // below abandons the transaction.
    int rc = db_->Begin();
    for (auto it = slots_.begin(); rc == SQLITE_OK && it != slots_.end(); ++it)
        if (it->second.pending) rc = db_->Put(it->first, it->second.value->second);
    if (rc == SQLITE_OK) rc = db_->End();
    if (rc != SQLITE_OK) {
        // Taken before Abandon and the reset, after which there is no connection left to ask.
        const std::string why = db_->Describe(rc);
        db_->Abandon();
        // The next try opens the file afresh: whatever went wrong with this connection goes with it.
        db_.reset();
        StopSaving("cannot write '" + path_ + "': " + why, true);
        return false;
    }
    // Marks are cleared only now that the transaction has ended well; a failure before this point
    // leaves them for the next try. The flags are cleared directly, so both counters are set to
    // zero to match.
    for (auto& [key, slot] : slots_) {
        if (!slot.pending) continue;
        slot.disk = slot.value->second;
        slot.onDisk = true;
        slot.pending = false;
    }
    pendingProgress_ = pendingRunValues_ = 0;
    ++commits_;
    lastCommitAt_ = Now();
    // The first success after a stop: the back-off starts over, and the log line and the notice
    // are armed again.
    if (!saving_) {
        saving_ = true;
        backoff_ = 0;
        if (troubleLogged_ && log_) log_->Info("store: saving to '" + path_ + "' again");
        troubleLogged_ = false;
        noticeGiven_ = false;  // a later stop is told again
    }
    return true;
}

}  // namespace rt
