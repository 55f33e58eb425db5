/*
 * Finds the content folder by testing for its scene list. A folder given by the caller is the sole
 * one tested; otherwise the program's own path yields the candidates, and the first that passes
 * wins.
 */
#include "app/Content.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// With the error_code overload a missing or unreadable folder gives false instead of an exception.
bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes.json", ec);
}

}  // namespace

std::vector<std::string> ContentCandidates(const std::string& programDir) {
    fs::path base = programDir.empty() ? fs::path(".") : fs::path(programDir);
    // Normalised as text alone, so a place need not exist to be named in the error.
    return {(base / "content").lexically_normal().string(), (base / GAME_DATA_FROM_BIN).lexically_normal().string()};
}

std::string ProgramDir() {
    // The program's own file, so a program reached through a link finds its own folder.
    std::error_code ec;
    // When this link cannot be read the result is empty, and ContentCandidates starts from the
    // current directory.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return (self.parent_path() / "").string();
}

bool FindContentDir(const std::string& given, std::string& found, std::string& error) {
    if (!given.empty()) {
        if (HoldsContent(given)) {
            found = given;
            return true;
        }
        error = "no game content in " + given + " (it holds no scenes.json)";
        return false;
    }
    std::vector<std::string> places = ContentCandidates(ProgramDir());
    for (const std::string& dir : places)
        if (HoldsContent(dir)) {
            found = dir;
            return true;
        }
    error = "no game content found: looked in";
    for (size_t i = 0; i < places.size(); ++i) error += (i ? " and " : " ") + places[i];
    error += "; give its folder with --content-dir DIR";
    return false;
}

}  // namespace app
