#pragma once
// The debug log: plain lines, warnings and errors, kept in order for tests (the last kMaxLines
// of them, so a long session does not grow it without end), written to stderr (when echo is
// on, from a chosen level up) and to an optional file.
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    static constexpr size_t kMaxLines = 10000;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // Writes every line to `path` too, from its start (the file the user named on the command
    // line: written as named, links included).
    bool OpenFile(const std::string& path);
    // The log of this run at `path` (say "log.txt"), with the logs of the `keep` runs before it
    // beside it ("log.1.txt" the last one, up to "log.<keep>.txt"; older ones go). The file is
    // made new, never through a link, and stops growing at `maxBytes` with a line saying so.
    bool OpenRunFile(const std::string& path, int keep, size_t maxBytes);
    // Closes the file; false when a line or the close failed to reach it (a full disk).
    bool FinishFile();
    // The name of the log `back` runs before the one at `path` ("log.txt", 2: "log.2.txt").
    static std::string EarlierRunFile(const std::string& path, int back);
    void SetEcho(bool echo, LogLevel from = LogLevel::Info) {
        echo_ = echo;
        echoFrom_ = from;
    }

    const std::deque<LogLine>& Lines() const { return lines_; }
    // Only the text of each line, in order.
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    void CloseFile();
    std::deque<LogLine> lines_;
    FILE* file_ = nullptr;
    size_t fileBytes_ = 0, fileLimit_ = 0;  // limit 0: none
    bool fileFailed_ = false;
    bool echo_ = false;
    LogLevel echoFrom_ = LogLevel::Info;
};

}  // namespace rt
