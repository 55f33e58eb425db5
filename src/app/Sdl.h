#pragma once
// SDL for the window, its sound and the message box, loaded when one of them first needs it:
// a headless run never maps SDL and the many libraries it brings (X11, Wayland, the sound
// servers), which would cost more than the rest of its start-up.
//
// Include this instead of <SDL.h>. Each SDL function the program calls is a pointer here, set
// by LoadSdl; a call before it has succeeded is a fault. The web build links SDL directly.
#include <SDL.h>

#include <string>

// The SDL functions the program calls (macros of SDL such as SDL_LoadWAV expand to these).
// clang-format off
#define APP_SDL_FUNCTIONS(X)                                                                                                \
    X(SDL_BuildAudioCVT) X(SDL_CloseAudioDevice) X(SDL_ConvertAudio) X(SDL_CreateRenderer) X(SDL_CreateTexture)             \
    X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_FreeWAV)                    \
    X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_GetDrawableSize) X(SDL_GL_GetProcAddress) X(SDL_GL_MakeCurrent) \
    X(SDL_GL_ResetAttributes) X(SDL_GL_SetAttribute) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_GetError)         \
    X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency) X(SDL_GetWindowFlags) X(SDL_GetWindowSize)                  \
    X(SDL_InitSubSystem) X(SDL_LoadWAV_RW) X(SDL_LockAudioDevice) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice)            \
    X(SDL_PollEvent) X(SDL_QuitSubSystem) X(SDL_RWFromFile) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)       \
    X(SDL_SetWindowFullscreen) X(SDL_ShowSimpleMessageBox) X(SDL_UnlockAudioDevice) X(SDL_UpdateTexture) X(SDL_WaitEvent)   \
    X(SDL_WasInit) X(SDL_GetCurrentVideoDriver) X(SDL_getenv) X(SDL_GetWindowDisplayIndex)                                 \
    X(SDL_GetCurrentDisplayMode) X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerGetAxis)         \
    X(SDL_GameControllerGetButton) X(SDL_GameControllerGetAttached) X(SDL_GameControllerRumble)
// clang-format on

namespace app {

// Loads SDL once; true when every function above was found (else `error` says why). Later
// calls give the first answer.
bool LoadSdl(std::string& error);

#ifndef __EMSCRIPTEN__
struct SdlFunctions {
#define APP_SDL_POINTER(name) decltype(&::name) name = nullptr;
    APP_SDL_FUNCTIONS(APP_SDL_POINTER)
#undef APP_SDL_POINTER
};
extern SdlFunctions gSdl;

// Each function's name and the place of its pointer, for the loader (written out here, before
// the names below become the pointers).
template <class Each> void ForEachSdlFunction(SdlFunctions& f, Each&& each) {
#define APP_SDL_EACH(name) each(#name, reinterpret_cast<void**>(&f.name));
    APP_SDL_FUNCTIONS(APP_SDL_EACH)
#undef APP_SDL_EACH
}
#endif

}  // namespace app

#ifndef __EMSCRIPTEN__
#define SDL_BuildAudioCVT (::app::gSdl.SDL_BuildAudioCVT)
#define SDL_CloseAudioDevice (::app::gSdl.SDL_CloseAudioDevice)
#define SDL_ConvertAudio (::app::gSdl.SDL_ConvertAudio)
#define SDL_CreateRenderer (::app::gSdl.SDL_CreateRenderer)
#define SDL_CreateTexture (::app::gSdl.SDL_CreateTexture)
#define SDL_CreateWindow (::app::gSdl.SDL_CreateWindow)
#define SDL_DestroyRenderer (::app::gSdl.SDL_DestroyRenderer)
#define SDL_DestroyTexture (::app::gSdl.SDL_DestroyTexture)
#define SDL_DestroyWindow (::app::gSdl.SDL_DestroyWindow)
#define SDL_FreeWAV (::app::gSdl.SDL_FreeWAV)
#define SDL_GL_CreateContext (::app::gSdl.SDL_GL_CreateContext)
#define SDL_GL_DeleteContext (::app::gSdl.SDL_GL_DeleteContext)
#define SDL_GL_GetDrawableSize (::app::gSdl.SDL_GL_GetDrawableSize)
#define SDL_GL_GetProcAddress (::app::gSdl.SDL_GL_GetProcAddress)
#define SDL_GL_MakeCurrent (::app::gSdl.SDL_GL_MakeCurrent)
#define SDL_GL_ResetAttributes (::app::gSdl.SDL_GL_ResetAttributes)
#define SDL_GL_SetAttribute (::app::gSdl.SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval (::app::gSdl.SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow (::app::gSdl.SDL_GL_SwapWindow)
#define SDL_GetError (::app::gSdl.SDL_GetError)
#define SDL_GetPerformanceCounter (::app::gSdl.SDL_GetPerformanceCounter)
#define SDL_GetPerformanceFrequency (::app::gSdl.SDL_GetPerformanceFrequency)
#define SDL_GetWindowFlags (::app::gSdl.SDL_GetWindowFlags)
#define SDL_GetWindowSize (::app::gSdl.SDL_GetWindowSize)
#define SDL_InitSubSystem (::app::gSdl.SDL_InitSubSystem)
#define SDL_LoadWAV_RW (::app::gSdl.SDL_LoadWAV_RW)
#define SDL_LockAudioDevice (::app::gSdl.SDL_LockAudioDevice)
#define SDL_OpenAudioDevice (::app::gSdl.SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice (::app::gSdl.SDL_PauseAudioDevice)
#define SDL_PollEvent (::app::gSdl.SDL_PollEvent)
#define SDL_QuitSubSystem (::app::gSdl.SDL_QuitSubSystem)
#define SDL_RWFromFile (::app::gSdl.SDL_RWFromFile)
#define SDL_RenderClear (::app::gSdl.SDL_RenderClear)
#define SDL_RenderCopy (::app::gSdl.SDL_RenderCopy)
#define SDL_RenderPresent (::app::gSdl.SDL_RenderPresent)
#define SDL_SetWindowFullscreen (::app::gSdl.SDL_SetWindowFullscreen)
#define SDL_ShowSimpleMessageBox (::app::gSdl.SDL_ShowSimpleMessageBox)
#define SDL_UnlockAudioDevice (::app::gSdl.SDL_UnlockAudioDevice)
#define SDL_UpdateTexture (::app::gSdl.SDL_UpdateTexture)
#define SDL_WaitEvent (::app::gSdl.SDL_WaitEvent)
#define SDL_WasInit (::app::gSdl.SDL_WasInit)
#define SDL_GetWindowDisplayIndex (::app::gSdl.SDL_GetWindowDisplayIndex)
#define SDL_GetCurrentDisplayMode (::app::gSdl.SDL_GetCurrentDisplayMode)
#define SDL_GetCurrentVideoDriver (::app::gSdl.SDL_GetCurrentVideoDriver)
#define SDL_getenv (::app::gSdl.SDL_getenv)
#define SDL_GameControllerOpen (::app::gSdl.SDL_GameControllerOpen)
#define SDL_GameControllerClose (::app::gSdl.SDL_GameControllerClose)
#define SDL_GameControllerGetAxis (::app::gSdl.SDL_GameControllerGetAxis)
#define SDL_GameControllerGetButton (::app::gSdl.SDL_GameControllerGetButton)
#define SDL_GameControllerGetAttached (::app::gSdl.SDL_GameControllerGetAttached)
#define SDL_GameControllerRumble (::app::gSdl.SDL_GameControllerRumble)
#endif
