/*
 * Resolves SDL's functions on the first LoadSdl call and keeps the outcome, so a failed load is
 * not tried again.
 */
#include "app/Sdl.h"

#include "app/Library.h"

namespace app {

#ifdef __EMSCRIPTEN__

bool LoadSdl(std::string&) { return true; }

#else

SdlFunctions gSdl;

bool LoadSdl(std::string& error) {
    static std::string why;
    static const bool loaded = [] {
        SdlFunctions found;
        if (!LoadLibraryFunctions(
                "libSDL2-2.0.so.0", "SDL", [&](auto each) { ForEachSdlFunction(found, each); }, why))
            return false;
        // Copied only when complete: a partial load leaves gSdl all null.
        gSdl = found;
        return true;
    }();
    if (!loaded) error = why;
    return loaded;
}

#endif

}  // namespace app
