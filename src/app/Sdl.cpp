#include "app/Sdl.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace app {

#ifdef __EMSCRIPTEN__

bool LoadSdl(std::string&) { return true; }

#else

SdlFunctions gSdl;

bool LoadSdl(std::string& error) {
    static std::string why;
    static const bool loaded = [] {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* said = dlerror();
            why = std::string("cannot load SDL: ") + (said ? said : "libSDL2-2.0.so.0 not found");
            return false;
        }
        SdlFunctions found;
        ForEachSdlFunction(found, [&](const char* name, void** slot) {
            *slot = dlsym(library, name);
            if (!*slot && why.empty()) why = std::string("cannot load SDL: it has no ") + name;
        });
        if (!why.empty()) return false;  // the library stays loaded: a failed start ends soon
        gSdl = found;
        return true;
    }();
    if (!loaded) error = why;
    return loaded;
}

#endif

}  // namespace app
