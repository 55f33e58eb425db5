#include "engine/base/Files.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace rt
