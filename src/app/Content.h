#pragma once
// Where the game's content is: the folder of the scene list, the scene files, the pictures,
// sounds and the font. It is found relative to the program, never through a path compiled in.
#include <string>
#include <vector>

namespace app {

// The folders tried, in order, for a program living in `programDir`: the `content` folder next
// to it (the build tree; the web build's packed files at "/"), then the installed data folder
// (`../share/<game>` from `games/`).
std::vector<std::string> ContentCandidates(const std::string& programDir);

// The content folder: `given` when not empty (--content-dir), otherwise the first candidate
// beside the running program. A folder counts when it holds the scene list. On failure returns
// false with one message naming every place looked at.
bool FindContentDir(const std::string& given, std::string& found, std::string& error);

// The folder of the running program, with a trailing separator ("" when unknown).
std::string ProgramDir();

}  // namespace app
