#pragma once
// Files the game makes in places a user or another program can also write to (the data
// directory): always created new, and never through a link planted at the path.
#include <cstdio>
#include <string>

namespace rt {

// Creates `path` for writing; fails when anything (a file, a link, a directory) is already
// there. Returns the descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path);
// The same as a stdio stream ("w"), or nullptr.
FILE* OpenNewFile(const std::string& path);

}  // namespace rt
