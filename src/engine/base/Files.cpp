/*
 * File helpers over POSIX calls: creating files that must not exist yet, writing whole contents,
 * and reading through a memory map with a plain read to fall back on. The writers that take a name
 * try to remove a file they could not finish, and put back the errno of the failure after the
 * clean-up.
 */
#include "engine/base/Files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

int CreateNewFile(const std::string& path) {
    // O_EXCL makes the call fail when the name is taken, even by a symbolic link, so nothing
    // existing is overwritten.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

FILE* OpenNewFile(const std::string& path) {
    const int fd = CreateNewFile(path);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "w");
    if (!f) ::close(fd);
    return f;
}

// Takes over the descriptor and closes it whether or not the write succeeds; a negative one gives
// false.
bool WriteAllAndClose(int fd, std::string_view data) {
    bool ok = fd >= 0;
    while (ok && !data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        // A write may take only part of the data, so the loop goes on with the rest.
        if (ok) data.remove_prefix(size_t(n));
    }
    const int saved = errno;
    // A failed close counts as a failed write and keeps its own errno, since some file systems
    // report a write error only then.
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
    // Asked while the descriptor is open, because the clean-up may remove only a regular file, not
    // a device or pipe the path names.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (WriteAllAndClose(fd, data)) return true;
    const int saved = errno;
    if (regular) ::unlink(path.c_str());
    errno = saved;
    return false;
}

FileBytes::~FileBytes() { Release(); }

void FileBytes::Release() {
    if (map_) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    read_.clear();
}

FileRead FileBytes::Read(const std::string& path, size_t maxBytes) {
    Release();
#ifndef __EMSCRIPTEN__
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            if (size_t(st.st_size) > maxBytes) {
                ::close(fd);
                return FileRead::TooLarge;
            }
            // Every page mapped at once: one call instead of a fault for each page on first read.
            void* at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                ::close(fd);
                // The mapping outlives the closed descriptor and lasts until Release.
                map_ = at;
                mapped_ = size_t(st.st_size);
                return FileRead::Read;
            }
        }
        ::close(fd);
    }
#endif
    // Empty files, things that are not regular files and failed maps end up here, with the same
    // size limit.
    return ReadWholeFile(path, maxBytes, read_);
}

}  // namespace rt
