/*
 * Maps picture names to decoded PNGs, remembering failures as well as successes, with a per-slot
 * shortcut in front of the map.
 */
#include "engine/draw/Pictures.h"

#include "engine/core/Engine.h"
#include "engine/base/Log.h"

namespace rt {

namespace {
constexpr Rgba8 kPlaceholderColor{255, 0, 255, 255};
}  // namespace

Pictures::Pictures(std::string contentDir, Log& log)
    : dir_(std::move(contentDir) + "/pictures/"), log_(log), placeholder_(1, 1, kPlaceholderColor) {}

const Picture& Pictures::Get(const std::string& name) {
    auto it = loaded_.find(name);
    if (it == loaded_.end()) {
        auto picture = std::make_unique<Picture>();
        if (!IsSafeFileName(name) || !picture->LoadPng(dir_ + name + ".png")) {
            log_.Warning("missing picture \"" + name + "\": drawn as a placeholder");
            picture.reset();
        }
        // A failed load is stored as nullptr, so each name is tried and warned about once. The
        // unique_ptr keeps a picture's address fixed when the map rehashes, which slots rely on.
        it = loaded_.emplace(name, std::move(picture)).first;
    }
    return it->second ? *it->second : placeholder_;
}

const Picture& Pictures::Resolve(Slot& slot, const std::string& name) {
    if (!slot.picture || slot.name != name) {
        slot.name = name;
        slot.picture = &Get(name);
    }
    return *slot.picture;
}

}  // namespace rt
