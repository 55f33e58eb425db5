#pragma once
// Files the game makes in places a user or another program can also write to (the data
// directory): always created new, and never through a link planted at the path.
#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

// Creates `path` for writing; fails when anything (a file, a link, a directory) is already
// there. Returns the descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path);
// The same as a stdio stream ("w"), or nullptr.
FILE* OpenNewFile(const std::string& path);

// Every byte of `data` to `fd`, then closes it; true only when all of it was written and the
// close succeeded (a full disk can show only there). The descriptor is closed either way.
bool WriteAllAndClose(int fd, std::string_view data);
// Writes `data` to a new file `name` made in the directory `dirFd` (AT_FDCWD: `name` is a
// path) as CreateNewFile makes it, checked through its close. A file that could not be written
// whole is removed, so nothing half-written stays and the name is free for another try.
bool WriteNewFileAt(int dirFd, const std::string& name, std::string_view data);
// Writes `data` to `path` (made or replaced, as the user named it), checked through its close;
// on failure a regular file left there is removed.
bool WriteWholeFile(const std::string& path, std::string_view data);

}  // namespace rt
