#pragma once
// The clocks of the game.
namespace rt {

struct Time {
    // Game time: frame time = real frame time x time scale; the game clock sums frame times.
    float deltaTime = 0;  // seconds of game time since the last frame
    double time = 0;      // seconds of game time since the program started
    float timeScale = 1;
    // Real time goes on while the game is frozen.
    float unscaledDeltaTime = 0;  // real seconds since the last frame (capped)
    double realtime = 0;          // real seconds since the program started
    // Physics.
    static constexpr float kFixedDeltaTime = 0.02f;
    float fixedDeltaTime = kFixedDeltaTime;
    double fixedTime = 0;  // game time of the last physics step
    bool inFixedStep = false;
    long frameCount = 0;
    // One frame never moves the clocks by more than this, so a stall or a window that comes
    // back from the background does not jump the game forward.
    static constexpr float kMaxFrameSeconds = 0.1f;
};

}  // namespace rt
