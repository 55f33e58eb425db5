// Feeds arbitrary bytes to the replay parser: it must give an error or a replay, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    app::Replay replay;
    std::string error;
    replay.Parse(text, "fuzz.json", error);
    return 0;
}
