#pragma once
// Replay files: a frame time and a list of input and advert events, each at a frame number.
// The format is described in docs/replays.md.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/base/Math.h"
#include "engine/core/Registry.h"

namespace app {

struct ReplayEvent {
    enum class Type { Tap, Touch, Pointer, Key, Tilt, Ads, AdResult };
    static constexpr int kKeyPress = 0, kKeyDown = 1, kKeyUp = 2;  // key actions
    long frame = 0;
    Type type = Type::Tap;
    std::string path;  // tap: object path
    int finger = 0;    // touch
    int phase = 0;     // touch phase (rt::TouchPhase), pointer action (0 down, 1 move, 2 up)
                       // or key action (0 press: down and up in one frame, 1 down, 2 up)
    rt::Vec3 value;    // touch/pointer x, y; tilt x, y, z
    int key = 0;       // rt::Key
    int video = -1, interstitial = -1, autoFinish = -1;  // ads: -1 leaves a setting alone
    int result = 0;                                      // ad_result: rt::ShowResult
    size_t index = 0;                                    // position in the file, for messages
};

// The event as a replay file writes it (the form Replay::Parse reads).
rt::Json EventToJson(const ReplayEvent& e);

// Writes `text` into `dir` as the first free "replay-N.json", made new: nothing already there,
// a planted link included, is written through. Gives the path; false when none could be made.
bool WriteNewReplay(const std::string& dir, const std::string& text, std::string& path);

// Where a finger touches the active object at `path` on the screen (pixels, origin bottom
// left): a UI rectangle's centre, else the object's position through the main camera. False
// with the reason when there is no such object or no camera.
bool TapPoint(rt::Engine& engine, const std::string& path, rt::Vec2& point, std::string& why);

class Replay {
public:
    // The last frame number a replay may name (over half a year of play at 60 frames a second),
    // so that every count of frames made from a replay fits with room to spare.
    static constexpr long kMaxFrame = 1000000000;
    // A replay's frame time has the command line's range (--dt), in seconds.
    static constexpr float kMinFrameTime = 0.0001f;
    static constexpr float kMaxFrameTime = 1.0f;
    // Larger files are refused unread (a recording of hours of play is a few MiB).
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    // Feeds the events of this frame to the engine's input and advert services. A tap on an
    // object that is not there fails with a message naming the event.
    bool ApplyFrame(rt::Engine& engine, long frame, std::string& error);
    long lastFrame() const { return lastFrame_; }
    float frameTime() const { return frameTime_; }
    long frames() const { return frames_; }
    const std::vector<ReplayEvent>& events() const { return events_; }
    // The scene the replay starts in ("" when it names none) and the stored values it starts
    // from, written before its first frame.
    const std::string& scene() const { return scene_; }
    const std::vector<std::pair<std::string, rt::Json>>& sets() const { return sets_; }

private:
    bool Tap(rt::Engine& engine, const ReplayEvent& e, std::string& error);
    std::string name_;
    float frameTime_ = 0;
    long lastFrame_ = -1;
    long frames_ = -1;
    std::vector<ReplayEvent> events_;  // in frame order
    std::string scene_;
    std::vector<std::pair<std::string, rt::Json>> sets_;  // key, integer or float
    size_t next_ = 0;
};

}  // namespace app
