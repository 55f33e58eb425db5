#pragma once
// The debug log: plain lines, warnings and errors, kept in order for tests and written to
// stderr (when echo is on) and to an optional file.
#include <cstdio>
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
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    bool OpenFile(const std::string& path);
    void SetEcho(bool echo) { echo_ = echo; }

    const std::vector<LogLine>& Lines() const { return lines_; }
    // Only the text of each line, in order.
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    FILE* file_ = nullptr;
    bool echo_ = false;
};

}  // namespace rt
