#pragma once
// Picture resources by name: "content/pictures/<name>.png", loaded the first time a name is
// asked for and kept. A name with no readable picture gives a magenta placeholder and one
// warning.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/draw/Pixels.h"

namespace rt {

class Log;

class Pictures {
public:
    // `contentDir` holds the "pictures" folder; warnings go to `log`.
    Pictures(std::string contentDir, Log& log);

    // The picture of that name, or the placeholder. The reference stays valid for the life of
    // this object.
    const Picture& Get(const std::string& name);
    const Picture& placeholder() const { return placeholder_; }

    // A remembered answer of Get for one drawing slot (a UI image, a GUI command, a sprite):
    // while the name stays the same it is reused without a look-up.
    struct Slot {
        std::string name;
        const Picture* picture = nullptr;
    };
    const Picture& Resolve(Slot& slot, const std::string& name);

private:
    std::string dir_;
    Log& log_;
    Picture placeholder_;
    std::unordered_map<std::string, std::unique_ptr<Picture>> loaded_;  // nullptr: missing
};

}  // namespace rt
