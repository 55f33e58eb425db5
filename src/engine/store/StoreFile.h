#pragma once
// The SQLite side of the progress store (Store.cpp holds the cache and decides when to call
// it): opening, checking and creating the file, moving a damaged file aside, reading a file
// that cannot be written, and writing rows in one transaction.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "engine/store/Store.h"

namespace rt {

namespace storefile {

using Rows = std::map<std::string, Store::Value>;

// What opening the file for writing came to.
struct Opened {
    enum Kind { Ready, Damaged, Unwritable } kind = Ready;
    std::string why;        // for Damaged and Unwritable: one line
    bool readable = false;  // the rows hold what the file holds (always so when Ready)
    bool readOnly = false;  // the file or its directory cannot be written at all
};

// Reads a store that cannot be opened for writing, writing nothing: with its WAL when that can
// be read without making files, else, when `readOnly` says no one can be writing it, the main
// file alone. True when `rows` hold its content (or it holds nothing yet).
bool LoadReadOnly(const std::string& path, bool readOnly, Rows& rows, std::vector<std::string>& skipped);

// Renames the file at `path` (with a -wal or -journal holding anything) to the first free
// "<path>.damaged-N"; removes empty sidecars and the shared-memory index.
bool MoveAside(const std::string& path, std::string& aside, std::string& error);

// A key as a log line shows it: quoted, cut when long, control characters as '?'.
std::string QuoteKey(const std::string& key);

bool SameValue(const Store::Value& a, const Store::Value& b);

}  // namespace storefile

class Store::Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `path` for writing, checks it and loads its rows (a row that is not a 32-bit number
    // under a text key is skipped, and said in `skipped`). A new file becomes a store in one
    // immediate transaction that creates what is missing, so a second program making the same
    // file at the same moment finds the store the first one made.
    storefile::Opened Open(const std::string& path, storefile::Rows& rows, std::vector<std::string>& skipped);

    // One transaction: Begin, Put each row, End. A failed step leaves the file as it was (End
    // or Abandon rolls back); Describe gives the error as one line.
    int Begin();
    int Put(const std::string& key, const Store::Value& value);
    int End();
    void Abandon();
    std::string Describe(int rc) const;

    // The longest log kept beside the file at close (about 60 pages): a longer one is copied
    // into the file, so a start never reads much of it back.
    static constexpr long long kKeptLogBytes = 256 * 1024;

private:
    // Write-ahead log, committed without a sync. Closing a store that was already there syncs
    // a short log once and keeps it for the next start to append to; otherwise the close
    // checkpoints (syncing the log, then the file) and removes it, as SQLite does.
    int SetJournalMode();
    bool KeepLog();
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool keepable_ = false;
};

}  // namespace rt
