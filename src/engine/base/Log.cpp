#include "engine/base/Log.h"

namespace rt {

Log::~Log() {
    if (file_) std::fclose(file_);
}

static const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}

void Log::Write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (echo_) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
    if (file_) {
        std::fprintf(file_, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
        std::fflush(file_);
    }
}

bool Log::OpenFile(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

std::vector<std::string> Log::Texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

size_t Log::Count(std::string_view text) const {
    size_t n = 0;
    for (const auto& l : lines_) n += (l.text == text);
    return n;
}

}  // namespace rt
