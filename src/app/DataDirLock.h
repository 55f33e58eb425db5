#pragma once
// One running game per data directory: an exclusive flock on the directory's lock file, taken
// before the store opens and held for the life of the process. The kernel frees it when the
// process ends, however it ends, so a crashed game never leaves its directory locked.
#include <string>

namespace app {

class DataDirLock {
public:
    static constexpr const char* kFileName = "game.lock";
    enum class Result { Held, Busy, Unlockable, Unavailable };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir`. Busy: another process holds it. Unlockable: no lock can be had
    // (the lock file is a link, or neither opens nor can be made) on a directory the game could
    // write in, with `why`; the game must not play there. Unavailable: the same on a directory
    // it cannot write in (say, a read-only one), with `why`; play may go on, nothing can be
    // saved there anyway.
    Result Take(const std::string& dir, std::string& why);

private:
    int fd_ = -1;
};

}  // namespace app
