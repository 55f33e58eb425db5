#pragma once
// Libraries the program loads when it first needs them (SDL for the window, EGL for a headless
// GPU), so a run that needs neither never maps them.
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <string>

namespace app {

// Opens `file` and fills each function slot that `forEach` hands to its callback (a name and the
// slot to set). False when the library or one of the functions is missing, with `why` saying so
// ("cannot load WHAT: ..."); the slots are then not to be used.
template <class ForEach>
bool LoadLibraryFunctions(const char* file, const char* what, ForEach&& forEach, std::string& why) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* said = dlerror();
        why = std::string("cannot load ") + what + ": " + (said ? said : std::string(file) + " not found");
        return false;
    }
    // The library stays loaded even when a function is missing: a failed start ends soon.
    forEach([&](const char* name, void** slot) {
        *slot = dlsym(library, name);
        if (!*slot && why.empty()) why = std::string("cannot load ") + what + ": it has no " + name;
    });
    return why.empty();
}

}  // namespace app
#endif
