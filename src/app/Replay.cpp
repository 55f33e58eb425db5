#include "app/Replay.h"

#include <fstream>
#include <sstream>

namespace app {

bool Replay::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the replay " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

bool Replay::Parse(const std::string& text, const std::string& name, std::string& error) {
    error = name + ": replays are not supported yet";
    return false;
}

void Replay::ApplyFrame(rt::Engine&, long) {}

}  // namespace app
