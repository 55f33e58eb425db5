#include "app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace app {

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataDirLock::Result DataDirLock::Take(const std::string& dir, std::string& why) {
    const std::string path = (std::filesystem::path(dir) / kFileName).string();
    // Close-on-exec: a program the game starts (a browser for a link) must not keep the lock.
    // A link is never followed (it could point anywhere); what cannot be opened for writing (a
    // directory, a file of another user) is locked through a read-only descriptor, as flock
    // takes either.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    int err = errno;
    if (fd < 0 && err != ELOOP) {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) err = errno;
    }
    if (fd >= 0) {
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
        if (rc == 0) {
            fd_ = fd;
            return Result::Held;
        }
        err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        why = "cannot lock " + path + ": " + std::strerror(err);
    } else {
        why = err == ELOOP ? "cannot lock " + path + ": it is a link"
                           : "cannot make the lock file " + path + ": " + std::strerror(err);
    }
    // Where the game could write progress but not keep a second copy off it, it does not play:
    // two copies would write over each other's progress.
    return ::access(dir.c_str(), W_OK) == 0 ? Result::Unlockable : Result::Unavailable;
}

}  // namespace app
