/*
 * Puts each line in a bounded queue in memory and mirrors it to stderr and to at most one open
 * file. Write is the one path for all levels. Both open calls close the earlier file and reset the
 * byte count, limit and failure flag that Write then works with. A write failure stays noted until
 * FinishFile reports it or another file is opened.
 */
#include "engine/base/Log.h"

#include <cstring>
#include <utility>

#include "engine/base/Files.h"

namespace rt {

Log::~Log() { CloseFile(); }

static const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}

void Log::Write(LogLevel level, std::string_view text) {
    if (lines_.size() >= kMaxLines) lines_.pop_front();
    lines_.push_back({level, std::string(text)});
    const char* prefix = Prefix(level);
    if (echo_ && level >= echoFrom_) std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    if (!file_) return;
    // The 1 is the newline: a warning "low" counts 9 + 3 + 1 = 13 bytes.
    const size_t bytes = std::strlen(prefix) + text.size() + 1;
    // Tested before writing, so a line that would cross the limit is replaced whole by the note.
    // Closing the file ends file output, while memory and stderr go on.
    if (fileLimit_ > 0 && fileBytes_ + bytes > fileLimit_) {
        std::fprintf(file_, "log: the rest of this run is left out (the file reached %zu bytes)\n", fileLimit_);
        CloseFile();
        return;
    }
    // Flushed line by line, so a crash loses no finished line from the stdio buffer and a full
    // disk shows here.
    if (std::fprintf(file_, "%s%.*s\n", prefix, int(text.size()), text.data()) < 0 || std::fflush(file_) != 0)
        fileFailed_ = true;
    fileBytes_ += bytes;
}

void Log::CloseFile() {
    if (file_ && std::fclose(file_) != 0) fileFailed_ = true;
    file_ = nullptr;
}

bool Log::FinishFile() {
    CloseFile();
    // Reports and clears the failure together, so a second call returns true.
    return !std::exchange(fileFailed_, false);
}

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    file_ = std::fopen(path.c_str(), "w");
    fileFailed_ = false;
    fileBytes_ = 0;
    fileLimit_ = 0;
    return file_ != nullptr;
}

std::string Log::EarlierRunFile(const std::string& path, int back) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a directory name is no extension: "my.dir/log" gives "my.dir/log.1".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : "";
    return stem + "." + std::to_string(back) + extension;
}

bool Log::OpenRunFile(const std::string& path, int keep, size_t maxBytes) {
    CloseFile();
    // Each earlier run's log moves one place back; the oldest goes.
    std::remove(EarlierRunFile(path, keep).c_str());
    // Runs from the oldest down, so each target name is already free: with keep 3, 2 becomes 3,
    // then 1 becomes 2. Renaming a log that does not exist just fails, which is ignored.
    for (int n = keep - 1; n >= 1; --n)
        std::rename(EarlierRunFile(path, n).c_str(), EarlierRunFile(path, n + 1).c_str());
    if (keep > 0)
        std::rename(path.c_str(), EarlierRunFile(path, 1).c_str());
    else
        std::remove(path.c_str());
    // OpenNewFile refuses an existing path, so the old log must be moved or removed first.
    file_ = OpenNewFile(path);
    fileFailed_ = false;
    fileBytes_ = 0;
    fileLimit_ = maxBytes;
    return file_ != nullptr;
}

std::vector<std::string> Log::Texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines whose whole text is equal, without the level prefix; a part of a line does not
// match.
size_t Log::Count(std::string_view text) const {
    size_t n = 0;
    for (const auto& l : lines_) n += (l.text == text);
    return n;
}

}  // namespace rt
