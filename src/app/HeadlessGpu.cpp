#include "app/HeadlessGpu.h"

#include <EGL/eglext.h>

#include "app/Library.h"

#include <cstdio>
#include <cstring>

namespace app {

#ifdef __EMSCRIPTEN__
// A page draws into its canvas only.
HeadlessGpu::~HeadlessGpu() = default;

bool HeadlessGpu::Open(std::string& error) {
    error = "no headless drawing in a browser";
    return false;
}
#else
namespace {

// EGL is loaded when the first headless GPU opens, so a run with the software renderer (or a
// window) never maps it and the GL dispatch library it brings. Each EGL call here goes through
// these pointers; the names below stand for them in this file.
// clang-format off
#define APP_EGL_FUNCTIONS(X)                                                                                   \
    X(eglBindAPI) X(eglChooseConfig) X(eglCreateContext) X(eglCreatePbufferSurface) X(eglDestroyContext)       \
    X(eglDestroySurface) X(eglGetDisplay) X(eglGetError) X(eglGetProcAddress) X(eglInitialize) X(eglMakeCurrent) \
    X(eglQueryString) X(eglTerminate)
// clang-format on

struct EglFunctions {
#define APP_EGL_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
    APP_EGL_FUNCTIONS(APP_EGL_POINTER)
#undef APP_EGL_POINTER
};
EglFunctions gEgl;

// Loads EGL once; true when every function above was found (else `error` says why).
bool LoadEgl(std::string& error) {
    static std::string why;
    static const bool loaded = [] {
        EglFunctions found;
        auto forEach = [&](auto each) {
#define APP_EGL_EACH(name) each(#name, reinterpret_cast<void**>(&found.name));
            APP_EGL_FUNCTIONS(APP_EGL_EACH)
#undef APP_EGL_EACH
        };
        if (!LoadLibraryFunctions("libEGL.so.1", "EGL", forEach, why)) return false;
        gEgl = found;
        return true;
    }();
    if (!loaded) error = why;
    return loaded;
}

#define eglBindAPI (gEgl.eglBindAPI)
#define eglChooseConfig (gEgl.eglChooseConfig)
#define eglCreateContext (gEgl.eglCreateContext)
#define eglCreatePbufferSurface (gEgl.eglCreatePbufferSurface)
#define eglDestroyContext (gEgl.eglDestroyContext)
#define eglDestroySurface (gEgl.eglDestroySurface)
#define eglGetDisplay (gEgl.eglGetDisplay)
#define eglGetError (gEgl.eglGetError)
#define eglGetProcAddress (gEgl.eglGetProcAddress)
#define eglInitialize (gEgl.eglInitialize)
#define eglMakeCurrent (gEgl.eglMakeCurrent)
#define eglQueryString (gEgl.eglQueryString)
#define eglTerminate (gEgl.eglTerminate)

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

void* Lookup(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    return std::string("EGL: ") + what + " failed (" + code + ")";
}

}  // namespace

HeadlessGpu::~HeadlessGpu() {
    renderer_.reset();  // its GL objects go while the context is still current
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool HeadlessGpu::Open(std::string& error) {
    if (!LoadEgl(error)) return false;
    // Surfaceless first: it needs neither a display server nor a GPU.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
        display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            display_ = EGL_NO_DISPLAY;
            error = EglError("no display");
            return false;
        }
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglError("binding OpenGL ES");
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &configs) || configs == 0) {
        error = EglError("finding an OpenGL ES 3 configuration");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        error = EglError("creating an OpenGL ES 3.0 context");
        return false;
    }
    // The frames go to the renderer's own framebuffer; a surface is made only when the
    // display cannot do without one.
    if (!HasExtension(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbufferAttributes);
        if (surface_ == EGL_NO_SURFACE) {
            error = EglError("creating a pbuffer");
            return false;
        }
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        error = EglError("making the context current");
        return false;
    }
    renderer_ = std::make_unique<rt::GlDevice>();
    if (!renderer_->Init(Lookup, true, error)) {
        renderer_.reset();
        return false;
    }
    return true;
}
#endif

}  // namespace app
