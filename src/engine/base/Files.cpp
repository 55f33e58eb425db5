#include "engine/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

int CreateNewFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

FILE* OpenNewFile(const std::string& path) {
    const int fd = CreateNewFile(path);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "w");
    if (!f) ::close(fd);
    return f;
}

bool WriteAllAndClose(int fd, std::string_view data) {
    bool ok = fd >= 0;
    while (ok && !data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) data.remove_prefix(size_t(n));
    }
    const int saved = errno;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    else
        errno = saved;
    return ok;
}

bool WriteNewFileAt(int dirFd, const std::string& name, std::string_view data) {
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (WriteAllAndClose(fd, data)) return true;
    const int saved = errno;
    ::unlinkat(dirFd, name.c_str(), 0);
    errno = saved;
    return false;
}

bool WriteWholeFile(const std::string& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (WriteAllAndClose(fd, data)) return true;
    const int saved = errno;
    if (regular) ::unlink(path.c_str());
    errno = saved;
    return false;
}

}  // namespace rt
