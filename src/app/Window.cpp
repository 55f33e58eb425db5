#include "app/Window.h"

#include <signal.h>

#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/core/SceneFile.h"
#include "engine/services/Adverts.h"
#include "engine/draw/Renderer.h"

namespace app {

namespace {

// How far a held arrow (or W A S D) tilts the device, in g.
constexpr float kKeyTiltG = 0.5f;
#ifndef __EMSCRIPTEN__
// The gamepad's rumble at a buzz: its low and high frequency motors, of 0xFFFF.
constexpr Uint16 kRumbleLow = 0x4000;
constexpr Uint16 kRumbleHigh = 0xA000;
#endif

enum PointerAction { kDown = 0, kMove = 1, kUp = 2 };

bool KeyOf(SDL_Keycode code, rt::Key& out) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = rt::Key::Escape; return true;
        case SDLK_f: out = rt::Key::F; return true;
        case SDLK_LEFT: out = rt::Key::Left; return true;
        case SDLK_RIGHT: out = rt::Key::Right; return true;
        case SDLK_UP: out = rt::Key::Up; return true;
        case SDLK_DOWN: out = rt::Key::Down; return true;
        case SDLK_w: out = rt::Key::W; return true;
        case SDLK_a: out = rt::Key::A; return true;
        case SDLK_s: out = rt::Key::S; return true;
        case SDLK_d: out = rt::Key::D; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = rt::Key::Return; return true;
        case SDLK_SPACE: out = rt::Key::Space; return true;
        case SDLK_r: out = rt::Key::R; return true;
        default: return false;
    }
}

}  // namespace

Window::Window(rt::Engine& engine, std::string dataDir) : engine_(engine), dataDir_(std::move(dataDir)) {}

Window::~Window() {
    // A recording that cannot be written is lost; the window closes all the same.
    try {
        if (recording_) WriteRecording();
    } catch (...) {}
    if (!sdlLoaded_) return;
    audio_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    CloseGl();  // the GPU renderer, its context and the window
#ifndef __EMSCRIPTEN__
    engine_.SetVibrationHandler({});
    if (pad_) SDL_GameControllerClose(pad_);
    if (padsInited_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
#endif
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::Open(const Options& options, std::string& error) {
    if (!LoadSdl(error)) {
        error = "cannot open a window: " + error;
        return false;
    }
    sdlLoaded_ = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError() + " (use --headless without a display)";
        return false;
    }
    // With no display SDL falls back to a driver that draws nowhere, and the game would run
    // unseen for ever; only a player who asks for that driver (SDL_VIDEODRIVER) gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "no display: use --headless";
        return false;
    }
    // SDL turns SIGINT and SIGTERM into a quit event; a closed terminal or a logout (SIGHUP)
    // is passed on as SIGTERM, so it closes the game through its close path rather than killing it.
    struct sigaction hup {};
    if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_DFL) {
        hup.sa_handler = [](int) { raise(SIGTERM); };
        sigemptyset(&hup.sa_mask);
        hup.sa_flags = SA_RESTART;
        sigaction(SIGHUP, &hup, nullptr);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    showFrameTimes_ = options.frameTimes;
    std::string why;
    if (options.renderer == "software") {
        engine_.log().Info("drawing in software (--renderer software)");
    } else if (!OpenGl(options, flags, why)) {
        CloseGl();
        engine_.log().Warning("drawing in software: " + why);
    }
    if (!gpu_ && !OpenSoftware(options, flags, error)) return false;
    UpdateScreenSize();
    input_ = engine_.Get<rt::Input>();
    if (auto* r = engine_.Get<rt::Renderer>()) {
        r->SetDrawEveryFrame(true);
        r->SetDevice(gpu_.get());
    }
    audio_ = std::make_unique<SdlAudio>(engine_);
    audio_->Open();
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0)
        pacer_.SetDisplayRate(mode.refresh_rate);
#ifndef __EMSCRIPTEN__
    // Gamepads: each one already plugged in arrives as an added device. Without them the game
    // plays on (the page reads the browser's pads itself).
    padsInited_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The game's buzz is the gamepad's rumble, where one is plugged in and can.
    engine_.SetVibrationHandler([this](float seconds) {
        if (pad_) SDL_GameControllerRumble(pad_, kRumbleLow, kRumbleHigh, Uint32(seconds * 1000.0f));
    });
#endif
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

bool Window::OpenGl(const Options& options, Uint32 flags, std::string& why) {
    // OpenGL ES 3.0 where the system has it, else a desktop 3.3 core context: the renderer
    // keeps to what both have.
    struct Attempt {
        int profile, major, minor;
        bool es;
    };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}};
    for (const Attempt& a : attempts) {
        CloseGl();
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into a framebuffer of its own
        window_ = SDL_CreateWindow(kGameTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags | SDL_WINDOW_OPENGL);
        if (!window_) {
            why = std::string("no GL window: ") + SDL_GetError();
            continue;
        }
        glContext_ = SDL_GL_CreateContext(window_);
        if (!glContext_) {
            why = std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError();
            continue;
        }
        SDL_GL_MakeCurrent(window_, glContext_);
        SDL_GL_SetSwapInterval(1);
        gpu_ = std::make_unique<rt::GlDevice>();
        std::string error;
        if (!gpu_->Init(SDL_GL_GetProcAddress, a.es, error)) {
            why = "the GPU renderer cannot start: " + error;
            continue;
        }
        engine_.log().Info("drawing with the GPU: " + gpu_->Describe());
        return true;
    }
    return false;
}

void Window::CloseGl() {
    if (auto* r = engine_.Get<rt::Renderer>(); r && r->device() == gpu_.get()) r->SetDevice(nullptr);
    gpu_.reset();  // while its context is current
    if (glContext_) SDL_GL_DeleteContext(glContext_);
    glContext_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

bool Window::OpenSoftware(const Options& options, Uint32 flags, std::string& error) {
    window_ = SDL_CreateWindow(kGameTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

void Window::UpdateScreenSize() {
    int w = 0, h = 0, pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    if (gpu_)
        SDL_GL_GetDrawableSize(window_, &w, &h);
    else
        w = pointsW, h = pointsH;
    if (w <= 0 || h <= 0) return;
    engine_.SetScreenSize(w, h);
    engine_.SetPixelRatio(pointsW > 0 ? float(w) / float(pointsW) : 1.0f);
}

void Window::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateScreenSize();
}

void Window::Background(bool away) {
    engine_.ForEachActiveScript([away](rt::Script& s) { s.OnApplicationPause(away); });
    if (!away) resumed_ = true;
}

bool Window::BeginFrame(float& seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
#ifndef __EMSCRIPTEN__
    if (pad_) {
        auto axis = [&](SDL_GameControllerAxis a) { return float(SDL_GameControllerGetAxis(pad_, a)) / 32767.0f; };
        auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad_, b) != 0; };
        PadState pad;
        pad.stickX = axis(SDL_CONTROLLER_AXIS_LEFTX);
        pad.stickY = axis(SDL_CONTROLLER_AXIS_LEFTY);
        pad.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        pad.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        pad.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
        pad.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        pad.a = button(SDL_CONTROLLER_BUTTON_A);
        pad.b = button(SDL_CONTROLLER_BUTTON_B);
        pad.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        pad.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        SetPad(pad);
    }
#endif
#ifdef __EMSCRIPTEN__
    // The page cannot wait: the browser calls no frame while it is hidden.
    if (!shown_) resumed_ = true;
#else
    // Hidden or unfocused: wait, and take up the clock again from the moment we are back.
    while (!closed_ && !(focused_ && shown_)) {
        if (SDL_WaitEvent(&e)) Handle(e);
        resumed_ = true;
    }
#endif
    if (closed_) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    seconds = resumed_ ? 0.0f : float(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
    lastCounter_ = now;
    resumed_ = false;
    realSeconds_ = seconds;
    frameBegan_ = FramePacer::Clock::now();
    return true;
}

void Window::EndFrame(float seconds) {
    UpdateOverlay();
    Present();
#ifndef __EMSCRIPTEN__
    pacer_.Pace(frameBegan_);  // the browser paces the page itself
#endif
    if (audio_) audio_->Sync();
    if (recording_) {
        ++recordFrame_;
        recordSeconds_ += double(seconds);
    }
}

// The figures of the frames so far, shown from the next frame on.
void Window::UpdateOverlay() {
    auto* renderer = engine_.Get<rt::Renderer>();
    if (!renderer) return;
    if (!showFrameTimes_) {
        if (!renderer->overlay().empty()) renderer->SetOverlay({});
        return;
    }
    frameTimes_.Add(double(realSeconds_));
    char text[160];
    int drawCalls = gpu_ ? renderer->device()->lastStats().drawCalls : -1;
    frameTimes_.Write(text, sizeof text, drawCalls, pacer_.vsyncInEffect());
    renderer->SetOverlay(text);
}

void Window::Present() {
    auto* renderer = engine_.Get<rt::Renderer>();
    if (!renderer) return;
    if (gpu_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        gpu_->Present(w, h);
        SDL_GL_SwapWindow(window_);
        return;
    }
    const rt::Framebuffer& frame = renderer->frame();
    if (frame.Width() == 0 || frame.Height() == 0) return;
    if (!texture_ || textureWidth_ != frame.Width() || textureHeight_ != frame.Height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                     frame.Height());
        textureWidth_ = frame.Width();
        textureHeight_ = frame.Height();
    }
    if (!texture_) return;
    SDL_UpdateTexture(texture_, nullptr, frame.Pixels().Data(), frame.Width() * 4);
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

// ---------------------------------------------------------------- events

void Window::Handle(const SDL_Event& e) {
    bool input = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONUP ||
                 e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP ||
                 e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    if (input && !playerInput_) return;
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window quits the game as its own quit would.
            engine_.Quit();
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (shown_) Background(true);
                    shown_ = false;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    if (!shown_) Background(false);
                    shown_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Pointer(kDown, float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && pointerHeld_)
                Pointer(kMove, float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Pointer(kUp, float(e.button.x), float(e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleTouch(e.tfinger); break;
        case SDL_KEYDOWN: HandleKey(e.key, true); break;
        case SDL_KEYUP: HandleKey(e.key, false); break;
#ifndef __EMSCRIPTEN__
        case SDL_CONTROLLERDEVICEADDED:
            // The first pad plays; another one is taken up when it goes.
            if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                SetPad({});  // what it held is let go
            }
            break;
#endif
        default: break;
    }
}

rt::Vec2 Window::ToScreen(float windowX, float windowY) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    float sx = float(engine_.screenWidth()) / float(std::max(w, 1));
    float sy = float(engine_.screenHeight()) / float(std::max(h, 1));
    return {windowX * sx, float(engine_.screenHeight()) - windowY * sy};
}

void Window::Pointer(int action, float windowX, float windowY) {
    if (!input_) return;
    rt::Vec2 p = ToScreen(windowX, windowY);
    if (action == kDown) {
        pointerHeld_ = true;
        if (PressClosesAdvert(p)) {
            swallowPointer_ = true;
            return;
        }
    }
    if (action == kUp) pointerHeld_ = false;
    if (swallowPointer_) {
        if (action == kUp) swallowPointer_ = false;
        return;
    }
    if (action == kDown)
        input_->QueuePointerDown(p);
    else if (action == kMove)
        input_->QueuePointerMove(p);
    else
        input_->QueuePointerUp(p);
    ReplayEvent e;
    e.type = ReplayEvent::Type::Pointer;
    e.phase = action;
    e.value = {p.x, p.y, 0};
    Record(e);
}

// The advert panel's close button takes its press and skips the advert (the rest of a showing
// advert takes every press too: the game gets no input while it is covered).
bool Window::PressClosesAdvert(rt::Vec2 p) {
    auto* ads = engine_.Get<rt::Adverts>();
    rt::Rect close = rt::Renderer::AdvertCloseButton(engine_);
    if (!ads || !ads->showing() || !close.Contains({p.x, float(engine_.screenHeight()) - p.y})) return false;
    SkipAdvert();
    return true;
}

void Window::SkipAdvert() {
    engine_.Get<rt::Adverts>()->Finish(rt::ShowResult::Skipped);
    ReplayEvent e;
    e.type = ReplayEvent::Type::AdResult;
    e.result = int(rt::ShowResult::Skipped);
    Record(e);
}

void Window::HandleTouch(const SDL_TouchFingerEvent& t) {
    if (!input_) return;
    // Touch slots from 1, as the mouse is finger 0.
    int slot = -1;
    for (int i = 1; i < kFingers; ++i)
        if (fingerUsed_[i] && fingers_[i] == t.fingerId) slot = i;
    rt::Vec2 p{t.x * float(engine_.screenWidth()), (1.0f - t.y) * float(engine_.screenHeight())};
    // A finger that closes the advert gets no slot: the rest of its touch goes nowhere.
    if (slot < 0 && t.type == SDL_FINGERDOWN && PressClosesAdvert(p)) return;
    if (slot < 0 && t.type == SDL_FINGERDOWN)
        for (int i = 1; i < kFingers && slot < 0; ++i)
            if (!fingerUsed_[i]) {
                slot = i;
                fingerUsed_[i] = true;
                fingers_[i] = t.fingerId;
            }
    if (slot < 0) return;
    rt::TouchPhase phase = t.type == SDL_FINGERDOWN ? rt::TouchPhase::Began
                           : t.type == SDL_FINGERUP ? rt::TouchPhase::Ended
                                                    : rt::TouchPhase::Moved;
    if (phase == rt::TouchPhase::Ended) fingerUsed_[slot] = false;
    input_->QueueTouch(slot, phase, p);
    ReplayEvent e;
    e.type = ReplayEvent::Type::Touch;
    e.finger = slot;
    e.phase = int(phase);
    e.value = {p.x, p.y, 0};
    Record(e);
}

void Window::HandleKey(const SDL_KeyboardEvent& k, bool down) {
    if (down && k.keysym.sym == SDLK_r && (k.keysym.mod & KMOD_CTRL)) {
        if (!k.repeat) ToggleRecording();
        return;
    }
    if (down && k.keysym.sym == SDLK_F3) {
        if (!k.repeat) showFrameTimes_ = !showFrameTimes_;
        return;
    }
    if (down && (k.keysym.sym == SDLK_F11 || (k.keysym.sym == SDLK_RETURN && (k.keysym.mod & KMOD_ALT)))) {
        if (!k.repeat) ToggleFullscreen();
        return;
    }
    rt::Key key;
    if (!input_ || k.repeat || !KeyOf(k.keysym.sym, key)) return;
    // The back key closes a showing advert, as on a phone.
    auto* ads = engine_.Get<rt::Adverts>();
    if (down && key == rt::Key::Escape && ads && ads->showing()) {
        SkipAdvert();
        return;
    }
    held_[size_t(key)] = down;
    PressKey(key, down);
}

void Window::SetPad(const PadState& pad) {
    if (!input_ || !playerInput_) return;
    const PadKeys keys = PadHeldKeys(pad);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == padHeld_[i]) continue;
        padHeld_[i] = keys[i];
        const auto key = rt::Key(i);
        // B closes a showing advert, as the back key does; its release then goes nowhere.
        if (key == rt::Key::Escape) {
            auto* ads = engine_.Get<rt::Adverts>();
            if (keys[i] && ads && ads->showing()) {
                SkipAdvert();
                padBackSkipped_ = true;
                continue;
            }
            if (!keys[i] && std::exchange(padBackSkipped_, false)) continue;
        }
        PressKey(key, keys[i]);
    }
}

void Window::PressKey(rt::Key key, bool down) {
    if (down)
        input_->QueueKeyDown(key);
    else
        input_->QueueKeyUp(key);
    // Recorded as held: the key goes down in one frame and up in a later one, as it was played.
    ReplayEvent e;
    e.type = ReplayEvent::Type::Key;
    e.key = int(key);
    e.phase = down ? ReplayEvent::kKeyDown : ReplayEvent::kKeyUp;
    Record(e);
    UpdateTilt();
}

void Window::UpdateTilt() {
    auto held = [&](rt::Key a, rt::Key b) {
        return held_[size_t(a)] || held_[size_t(b)] || padHeld_[size_t(a)] || padHeld_[size_t(b)];
    };
    float x =
        (held(rt::Key::Right, rt::Key::D) ? kKeyTiltG : 0.0f) - (held(rt::Key::Left, rt::Key::A) ? kKeyTiltG : 0.0f);
    float y = (held(rt::Key::Up, rt::Key::W) ? kKeyTiltG : 0.0f) - (held(rt::Key::Down, rt::Key::S) ? kKeyTiltG : 0.0f);
    SetTilt({x, y, -1});
}

void Window::SetTilt(rt::Vec3 tilt) {
    if (!input_ || tilt == tilt_) return;
    tilt_ = tilt;
    input_->SetAcceleration(tilt);
    ReplayEvent e;
    e.type = ReplayEvent::Type::Tilt;
    e.value = tilt;
    Record(e);
}

// ---------------------------------------------------------------- recording

void Window::ToggleRecording() {
    if (recording_) {
        WriteRecording();
        recording_ = false;
        return;
    }
    recording_ = true;
    recordFrame_ = 0;
    recordSeconds_ = 0;
    recorded_.clear();
    recordScene_ = engine_.sceneName();
    // The stored values the recording starts from, so that the file plays by itself.
    recordSet_ = rt::StoreJson(engine_.store());
    // The state a replay starts from that is not in the input: the tilt and the adverts.
    ReplayEvent tilt;
    tilt.type = ReplayEvent::Type::Tilt;
    tilt.value = tilt_;
    Record(tilt);
    if (auto* ads = engine_.Get<rt::Adverts>()) {
        ReplayEvent e;
        e.type = ReplayEvent::Type::Ads;
        e.video = ads->IsReady() ? 1 : 0;
        e.interstitial = ads->interstitialLoaded() ? 1 : 0;
        Record(e);
    }
    engine_.log().Info("recording a replay from scene \"" + recordScene_ + "\" (Ctrl+R stops)");
}

void Window::Record(ReplayEvent e) {
    if (!recording_) return;
    e.frame = recordFrame_;
    recorded_.push_back(std::move(e));
}

void Window::WriteRecording() {
    rt::Json events = rt::Json::array();
    for (auto& e : recorded_) events.push_back(EventToJson(e));
    // Played back at a fixed frame time: the mean of the recorded frames.
    double dt = recordFrame_ > 0 ? recordSeconds_ / double(recordFrame_) : 1.0 / 60.0;
    dt = std::clamp(dt, 1e-4, 1.0);
    rt::Json j = {{"version", 1}, {"scene", recordScene_},  {"set", recordSet_},
                  {"dt", dt},     {"frames", recordFrame_}, {"events", events}};
    std::string path;
    const bool ok = WriteNewReplay(dataDir_, j.dump(2, ' ', false, rt::Json::error_handler_t::replace) + "\n", path);
    if (ok)
        engine_.log().Info("replay written to " + path + " (play it with --replay " + path + ")");
    else
        engine_.log().Warning("cannot write the replay " + path);
}

}  // namespace app
