// The web front end: the game in a browser page. The page (src/app/web/page.js) downloads the
// program and its content, mounts the progress store's folder (/data) on IndexedDB and feeds the
// device's tilt; this runs the window front end one frame per animation frame of the browser,
// has the page copy the store to IndexedDB after every commit, and opens links in a new tab.
//
// For tests in a browser the page can ask for frames to be run only on request (web_step) at a
// fixed frame time (?dt=), and read the store, the scene and where an object sits on the screen
// (web_query), as the headless program's --dump-store, --dump-scene and replay taps do.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/BrowserLinks.h"
#include "app/Replay.h"
#include "app/Session.h"
#include "app/Window.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace {

EM_JS(void, PageSyncStore, (), { Module.webPage.syncStore(); });
EM_JS(void, PageFrameShown, (double ms), { Module.webPage.frameShown(ms); });
EM_JS(void, PageOpenLink, (const char* url), { Module.webPage.openLink(UTF8ToString(url)); });
EM_JS(void, PageGameOver, (int status), { Module.webPage.gameOver(status); });
EM_JS(void, PageAnswer, (const char* text), { Module.webPage.answer = UTF8ToString(text); });
EM_JS(int, PageStepped, (), { return Module.webPage.stepped ? 1 : 0; });
EM_JS(void, PageReady, (), { Module.webPage.gameReady(); });
EM_JS(void, PageKeepScreenOn, (int on), { Module.webPage.keepScreenOn(!!on); });
EM_JS(void, PageVibrate, (int ms), { Module.webPage.vibrate(ms); });

// Frames run in one animation frame of the browser at most, when a test asks for many.
constexpr int kStepsPerAnimationFrame = 4;

struct Web {
    std::unique_ptr<app::Session> session;
    uint64_t synced = 0;
    bool stepped = false;  // frames run only when asked for
    long steps = 0;        // frames asked for and not yet run
    bool screenKept = false;
};
Web* web = nullptr;

// Has the page copy the store to IndexedDB when a commit wrote since the last copy.
void SyncIfCommitted(rt::Engine& engine) {
    if (engine.store().Commits() == web->synced) return;
    web->synced = engine.store().Commits();
    PageSyncStore();
}

// One frame of the game; false once it is over.
bool RunOne() {
    int status = 0;
    std::string error;
    double start = emscripten_get_now();
    bool going = web->session->WindowFrame(status, error);
    double ms = emscripten_get_now() - start;
    rt::Engine& engine = web->session->engine();
    if (!going) status = web->session->Finish(status, error);
    SyncIfCommitted(engine);
    if (engine.screenKeptOn() != web->screenKept) {
        web->screenKept = engine.screenKeptOn();
        PageKeepScreenOn(web->screenKept);
    }
    PageFrameShown(ms);
    if (going) return true;
    if (!error.empty()) std::fprintf(stderr, "game: %s\n", error.c_str());
    emscripten_cancel_main_loop();
    PageGameOver(status);
    return false;
}

void AnimationFrame(void*) {
    if (!web->stepped) {
        RunOne();
        return;
    }
    for (int i = 0; i < kStepsPerAnimationFrame && web->steps > 0; ++i) {
        --web->steps;
        if (!RunOne()) return;
    }
}

}  // namespace

extern "C" {

// The device's tilt from the page's orientation sensor, in g along the screen's axes.
EMSCRIPTEN_KEEPALIVE void web_tilt(float x, float y, float z) {
    if (web && web->session->window()) web->session->window()->SetTilt({x, y, z});
}

// The browser refused the store's storage: play goes on from memory.
EMSCRIPTEN_KEEPALIVE void web_storage_refused(const char* why) {
    if (web) web->session->engine().log().Error(std::string("progress cannot be saved in this browser: ") + why);
}

// The page was hidden (1) or shown again (0): a running level pauses, and the store is
// committed and copied at once (no frame runs while the page is hidden).
EMSCRIPTEN_KEEPALIVE void web_background(int away) {
    if (!web || !web->session->window()) return;
    web->session->window()->Background(away != 0);
    if (!away) return;
    rt::Engine& engine = web->session->engine();
    engine.CommitStore();
    SyncIfCommitted(engine);
}

// The page stops running frames while it covers the game (an upright phone) and takes them up
// again where they were: the first frame back takes no time.
EMSCRIPTEN_KEEPALIVE void web_hold_frames(int hold) {
    if (!web || !web->session->window()) return;
    if (hold) {
        emscripten_pause_main_loop();
        return;
    }
    web->session->window()->Background(false);
    emscripten_resume_main_loop();
}

// The browser's back (the phone's back gesture): the game's back key, pressed and let go.
EMSCRIPTEN_KEEPALIVE void web_back() {
    auto* input = web ? web->session->engine().Get<rt::Input>() : nullptr;
    if (!input) return;
    input->QueueKeyDown(rt::Key::Escape);
    input->QueueKeyUp(rt::Key::Escape);
}

// The page's safe area (CSS env(safe-area-inset-*)), in CSS pixels from each edge.
EMSCRIPTEN_KEEPALIVE void web_safe_area(float left, float top, float right, float bottom) {
    if (web) web->session->engine().SetSafeAreaInsets({left, right, top, bottom});
}

// The browser's gamepad this frame (its standard mapping, read by the page): `buttons` holds
// A (1), B (2) and the d-pad's left (4), right (8), up (16) and down (32); the stick's axes
// -1..1 with +y down; the triggers 0..1.
EMSCRIPTEN_KEEPALIVE void web_pad(int buttons, float stickX, float stickY, float leftTrigger, float rightTrigger) {
    if (!web || !web->session->window()) return;
    app::PadState pad;
    pad.a = (buttons & 1) != 0;
    pad.b = (buttons & 2) != 0;
    pad.dpadLeft = (buttons & 4) != 0;
    pad.dpadRight = (buttons & 8) != 0;
    pad.dpadUp = (buttons & 16) != 0;
    pad.dpadDown = (buttons & 32) != 0;
    pad.stickX = stickX;
    pad.stickY = stickY;
    pad.leftTrigger = leftTrigger;
    pad.rightTrigger = rightTrigger;
    web->session->window()->SetPad(pad);
}

// Asks for `frames` more frames when frames run on request; answers how many are still to run.
EMSCRIPTEN_KEEPALIVE long web_step(long frames) {
    if (!web) return 0;
    if (frames > 0) web->steps += frames;
    return web->steps;
}

// Answers through the page (lanePage.answer): "store" every stored key as JSON, "scene" the
// open scene's tree as JSON, "point" where the object at path `arg` would be touched, in the
// page's pixels from the top left ({"x", "y"} or {"error"}), "rect" where that UI object lies.
EMSCRIPTEN_KEEPALIVE void web_query(const char* what, const char* arg) {
    if (!web) return;
    rt::Engine& engine = web->session->engine();
    rt::Json j = rt::Json::object();
    // The screen is the canvas's pixels, the page's pixels are CSS pixels.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    float sx = float(cssWidth) / float(std::max(engine.screenWidth(), 1));
    float sy = float(cssHeight) / float(std::max(engine.screenHeight(), 1));
    if (std::strcmp(what, "store") == 0) {
        j = rt::StoreJson(engine.store());
    } else if (std::strcmp(what, "scene") == 0) {
        j = rt::DumpScene(engine);
    } else if (std::strcmp(what, "point") == 0) {
        rt::Vec2 p;
        std::string why;
        if (app::TapPoint(engine, arg, p, why))
            j = {{"x", p.x * sx}, {"y", (float(engine.screenHeight()) - p.y) * sy}};
        else
            j = {{"error", why}};
    } else if (std::strcmp(what, "rect") == 0) {
        // The UI object's rectangle and where it takes presses, in the page's pixels from the top
        // left: {"rect": [x, y, w, h], "touch": [x, y, w, h]}.
        rt::SceneObject* o = engine.FindByPath(arg);
        const rt::UiRect* r = o ? o->GetComponent<rt::UiRect>() : nullptr;
        auto page = [&](const rt::Rect& q) {
            return rt::Json::array(
                {q.x * sx, (float(engine.screenHeight()) - q.y - q.height) * sy, q.width * sx, q.height * sy});
        };
        if (r)
            j = {{"rect", page(r->ScreenRect())}, {"touch", page(rt::TouchArea(*r))}};
        else
            j = {{"error", std::string("no UI object at \"") + arg + "\""}};
    } else {
        j = {{"error", std::string("unknown question ") + what}};
    }
    PageAnswer(j.dump().c_str());
}

}  // extern "C"

int main(int argc, char** argv) {
    // The page passes what its address asks for (?scene=, ?seed=, ?set=, ?dt=) as arguments.
    app::Options options;
    std::string error;
    bool help = false;
    if (!app::ParseOptions(argc, argv, options, error, help)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        options = app::Options{};
    }
    bool fixedDt = false;
    for (int i = 1; i < argc; ++i) fixedDt = fixedDt || std::strcmp(argv[i], "--dt") == 0;
    options.headless = false;
    options.dataDir = "/data";
    options.contentDir = "/content";
    web = new Web;
    web->stepped = PageStepped() != 0;
    web->session = std::make_unique<app::Session>(options);
    if (fixedDt) web->session->SetFixedFrameTime(options.dt);
    if (!web->session->Open(error) || !web->session->OpenWindow(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        PageGameOver(2);
        return 2;
    }
    web->session->engine().SetLinkHandler([](const std::string& url) {
        std::string https = app::BrowserLink(url);
        if (https.empty()) return false;
        PageOpenLink(https.c_str());
        return true;
    });
    // The game's buzz is the phone's vibration, where the browser has it.
    web->session->engine().SetVibrationHandler([](float seconds) { PageVibrate(int(seconds * 1000.0f + 0.5f)); });
    // The browser's animation frames drive the game; main returns at once and the page lives on.
    emscripten_set_main_loop_arg(AnimationFrame, nullptr, 0, false);
    PageReady();
    return 0;
}
