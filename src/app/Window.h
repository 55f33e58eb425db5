#pragma once
// The window front end: an SDL window showing the renderer's frames (drawn by the GPU through
// an OpenGL ES 3.0 context, or a desktop 3.3 core one, else by the software rasterizer), the mouse, touches and
// keys fed to the input service, the sound output, and the session recorder (Ctrl+R).
//
// The game advances only while the window is shown and focused; when it comes back the clock
// goes on from where it stopped instead of jumping. In a web page the browser owns the loop and
// stops it while the page is hidden; there the first frame back takes no time.
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FramePacer.h"
#include "app/Gamepad.h"
#include "app/Replay.h"
#include "app/Sdl.h"
#include "app/SdlAudio.h"
#include "engine/core/Engine.h"
#include "engine/gpu/GlDevice.h"
#include "engine/input/Input.h"

namespace app {

class Window {
public:
    Window(rt::Engine& engine, std::string dataDir);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Open(const Options& options, std::string& error);
    // Handles the waiting events, waiting while the window is hidden or unfocused, and gives
    // the real seconds since the last frame. False once the window was closed.
    bool BeginFrame(float& seconds);
    // Shows the frame just drawn and moves the recorder on.
    void EndFrame(float seconds);
    // Off while a replay plays: the mouse, fingers and keys of the player are not fed in.
    void SetPlayerInput(bool on) { playerInput_ = on; }
    // The device's tilt (acceleration in g, screen axes), from a sensor of the host; the arrow
    // keys tilt the same way.
    void SetTilt(rt::Vec3 tilt);
    // The game left the screen (`away`: a minimised window, a hidden page) or came back: the
    // scripts hear of it (a running level pauses), and the first frame back takes no time.
    void Background(bool away);
    // A gamepad's state this frame (a browser's pad, or the pad SDL opened): the keys it holds
    // go down and up as the keyboard's would.
    void SetPad(const PadState& pad);

private:
    void Handle(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& k, bool down);
    void HandleTouch(const SDL_TouchFingerEvent& t);
    // A key of the keyboard or the pad goes down or up: queued, recorded, and the tilt follows.
    void PressKey(rt::Key key, bool down);
    void Pointer(int action, float windowX, float windowY);
    void UpdateTilt();
    bool PressClosesAdvert(rt::Vec2 screenPoint);
    void SkipAdvert();
    rt::Vec2 ToScreen(float windowX, float windowY) const;  // origin bottom left
    void Present();
    // A window with a GL context and the GPU renderer in it; false with the reason.
    bool OpenGl(const Options& options, Uint32 flags, std::string& why);
    void CloseGl();
    bool OpenSoftware(const Options& options, Uint32 flags, std::string& error);
    // The screen is the window's drawable in pixels when the GPU draws (sharp on high-DPI
    // screens), its size in points otherwise.
    void UpdateScreenSize();
    void ToggleFullscreen();

    void ToggleRecording();
    void Record(ReplayEvent e);
    void WriteRecording();

    rt::Engine& engine_;
    rt::Input* input_ = nullptr;
    std::string dataDir_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_GLContext glContext_ = nullptr;
    std::unique_ptr<rt::GlDevice> gpu_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::unique_ptr<SdlAudio> audio_;

    bool sdlLoaded_ = false;
    bool focused_ = true, shown_ = true, closed_ = false;
    bool playerInput_ = true;
    bool resumed_ = true;  // the next frame takes no time
    Uint64 lastCounter_ = 0;
    FramePacer pacer_;
    FrameTimes frameTimes_;
    bool showFrameTimes_ = false;
    float realSeconds_ = 0;  // the last frame's real time, for the figures
    void UpdateOverlay();
    FramePacer::Clock::time_point frameBegan_{};
    bool pointerHeld_ = false;
    bool swallowPointer_ = false;  // a press on the advert panel's close button
    bool held_[size_t(rt::Key::Count)] = {};
    PadKeys padHeld_{};
    bool padBackSkipped_ = false;  // B closed an advert: its release goes nowhere
#ifndef __EMSCRIPTEN__
    SDL_GameController* pad_ = nullptr;
    bool padsInited_ = false;
#endif
    rt::Vec3 tilt_{0, 0, -1};
    static constexpr int kFingers = 32;
    SDL_FingerID fingers_[kFingers] = {};  // touch slots 1.. (0 is the mouse)
    bool fingerUsed_[kFingers] = {};

    bool recording_ = false;
    std::string recordScene_;
    rt::Json recordSet_;
    long recordFrame_ = 0;
    double recordSeconds_ = 0;
    std::vector<ReplayEvent> recorded_;
};

}  // namespace app
