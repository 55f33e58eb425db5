#pragma once
// Files the game makes in places a user or another program can also write to (the data
// directory): always created new, and never through a link planted at the path.
#include <sys/stat.h>

#include <algorithm>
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

// What reading a whole file came to.
enum class FileRead { Read, CannotOpen, TooLarge, CannotRead };

// Reads all of `path` into `out` (a std::string or a byte vector), in pieces and at most
// `maxBytes`: a file beyond that is refused once that much has come, so an endless one (a
// device, a pipe) is refused too.
template <class Bytes> FileRead ReadWholeFile(const std::string& path, size_t maxBytes, Bytes& out) {
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return FileRead::CannotOpen;
    // A regular file is read in one piece into a buffer of its size (growing the buffer as the
    // pieces come copies it over and over, and each large step maps fresh pages); then on in
    // pieces, for what has no size (a pipe, a device) or grew meanwhile.
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize(std::min(size_t(st.st_size), maxBytes + 1));
        out.resize(std::fread(out.data(), 1, out.size(), file));
    }
    unsigned char piece[64 * 1024];
    size_t got = 0;
    while (out.size() <= maxBytes && (got = std::fread(piece, 1, sizeof piece, file)) > 0)
        out.insert(out.end(), piece, piece + got);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return FileRead::CannotRead;
    return out.size() > maxBytes ? FileRead::TooLarge : FileRead::Read;
}

// All of a file's bytes for reading, as ReadWholeFile gives them (the same verdicts). A regular
// file is mapped, its pages shared with the system's cache of it: nothing is copied into fresh,
// zero-filled memory (a level's scene and its compiled form are over half a megabyte). What
// cannot be mapped (a pipe, a device, an empty file, the web build's files) is read.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    FileRead Read(const std::string& path, size_t maxBytes);
    std::string_view view() const { return map_ ? std::string_view(static_cast<const char*>(map_), mapped_) : read_; }

private:
    void Release();

    void* map_ = nullptr;
    size_t mapped_ = 0;
    std::string read_;
};

}  // namespace rt
