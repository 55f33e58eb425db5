// Sanitizer builds only: libraries stay mapped once loaded.
//
// SDL loads its video, sound and GL back ends itself and unloads them when it shuts down. The
// leak checker runs after that, so what those libraries keep in their own globals (a display
// connection, a sound card's configuration) is reported as leaked from an unknown module, and
// cannot be suppressed by name. Keeping every library loaded until the process ends lets the
// checker see those blocks as still reachable. Release builds unload as SDL asks.
#if defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
extern "C" int dlclose(void*) { return 0; }
#endif
