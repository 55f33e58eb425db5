#pragma once
// Replay files: a frame time and a list of input events, each at a frame number.
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace app {

class Replay {
public:
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    // Feeds the events of this frame to the engine's input and advert services.
    void ApplyFrame(rt::Engine& engine, long frame);
    long lastFrame() const { return lastFrame_; }
    float frameTime() const { return frameTime_; }

private:
    float frameTime_ = 0;
    long lastFrame_ = -1;
    std::vector<rt::Json> events_;
};

}  // namespace app
