/*
 * Turns input and advert events into JSON and back, and plays them into the engine frame by frame.
 * Load hands a file's text to Parse, which checks each event before storing it and then sorts the
 * list by frame. ApplyFrame walks that list with a cursor that only Parse resets, so frames are to
 * be asked for in rising order. The writer and the parser share the name tables below, where a
 * name's position is the number an event stores. Parse empties the event list before it checks
 * anything, so after a failure the replay holds partial data and is not to be played.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "engine/base/Files.h"
#include "engine/services/Adverts.h"
#include "engine/store/Store.h"
#include "engine/core/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace app {

namespace {

struct KeyName {
    const char* name;
    rt::Key key;
};
// The only keys a replay can name, matched with exact case. A key that is to be recorded must be
// listed here: EventToJson writes no "key" for one that is missing, and Parse refuses such an
// event.
constexpr KeyName kKeys[] = {
    {"Escape", rt::Key::Escape}, {"F", rt::Key::F},       {"Left", rt::Key::Left},     {"Right", rt::Key::Right},
    {"Up", rt::Key::Up},         {"Down", rt::Key::Down}, {"W", rt::Key::W},           {"A", rt::Key::A},
    {"S", rt::Key::S},           {"D", rt::Key::D},       {"Return", rt::Key::Return}, {"Space", rt::Key::Space},
    {"R", rt::Key::R},
};
// Recordings are numbered replay-1.json up to this.
constexpr int kMaxReplayFiles = 10000;
// The order is part of the meaning: ApplyFrame casts the position straight to rt::TouchPhase, so
// "ended" has to be value 3 there too.
constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
constexpr const char* kPointer[] = {"down", "move", "up"};
constexpr const char* kKeyActions[] = {"press", "down", "up"};  // by ReplayEvent's key action
constexpr int kKeyPress = ReplayEvent::kKeyPress, kKeyDown = ReplayEvent::kKeyDown, kKeyUp = ReplayEvent::kKeyUp;
// Positions are cast to rt::ShowResult when played, so this order must follow that enum.
constexpr const char* kResults[] = {"Finished", "Skipped", "Failed"};

// Gives the position of an exact match, or -1, which the callers in Parse treat as a bad field.
template <size_t N> int IndexOf(const char* const (&names)[N], const std::string& s) {
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return int(i);
    return -1;
}

// A whole number from lo to hi, range-checked as the JSON holds it (before any narrowing).
bool Whole(const rt::Json& j, const char* key, long lo, long hi, long& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    const rt::Json& v = j[key];
    // An unsigned value is compared as uint64_t, since 18446744073709551615 read as int64_t would
    // turn into -1. That branch tests only the upper bound, which is enough while callers pass 0
    // as `lo`; a positive `lo` would need its own test here.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(hi) : (v.get<int64_t>() < lo || v.get<int64_t>() > hi))
        return false;
    out = long(v.get<int64_t>());
    return true;
}

// Finiteness is tested after the narrowing to float, so 1e300, finite in the JSON, is refused once
// it becomes infinite. `out` may already be overwritten when this returns false.
bool Number(const rt::Json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return std::isfinite(out);
}

}  // namespace

// Writes just the fields the event's type uses, and leaves out values that Parse fills in by
// itself when they are absent.
rt::Json EventToJson(const ReplayEvent& e) {
    rt::Json j = {{"frame", e.frame}};
    switch (e.type) {
        case ReplayEvent::Type::Tap:
            j["type"] = "tap";
            j["path"] = e.path;
            break;
        case ReplayEvent::Type::Touch:
        case ReplayEvent::Type::Pointer: {
            bool touch = e.type == ReplayEvent::Type::Touch;
            j["type"] = touch ? "touch" : "pointer";
            if (touch) j["finger"] = e.finger;
            // Touch and pointer events share `phase` but index different tables: 1 is "moved" for
            // a touch and "move" for a pointer.
            j[touch ? "phase" : "action"] = touch ? kPhases[e.phase] : kPointer[e.phase];
            j["x"] = e.value.x;
            j["y"] = e.value.y;
            break;
        }
        case ReplayEvent::Type::Key:
            j["type"] = "key";
            for (auto& k : kKeys)
                if (int(k.key) == e.key) j["key"] = k.name;
            // A plain press is written without an action, because Parse reads a key event that has
            // none as a press.
            if (e.phase != kKeyPress) j["action"] = kKeyActions[e.phase];
            break;
        case ReplayEvent::Type::Tilt:
            j["type"] = "tilt";
            j["x"] = e.value.x;
            j["y"] = e.value.y;
            j["z"] = e.value.z;
            break;
        case ReplayEvent::Type::Ads:
            j["type"] = "ads";
            // Each setting is written only when the event carries it. -1 stays out of the file, so
            // reading it back gives -1 again and the setting is left alone in play.
            if (e.video >= 0) j["video"] = e.video == 1;
            if (e.interstitial >= 0) j["interstitial"] = e.interstitial == 1;
            if (e.autoFinish >= 0) j["auto"] = e.autoFinish == 1;
            break;
        case ReplayEvent::Type::AdResult:
            j["type"] = "ad_result";
            j["result"] = kResults[e.result];
            break;
    }
    return j;
}

bool WriteNewReplay(const std::string& dir, const std::string& text, std::string& path) {
    FILE* out = nullptr;
    // Tries the numbers in turn and lets the creation itself tell whether a name is taken, so
    // there is no gap between a check and the opening. With replay-1 and replay-2 present, the
    // third try makes replay-3.json.
    for (int n = 1; !out && n <= kMaxReplayFiles; ++n) {
        path = (std::filesystem::path(dir) / ("replay-" + std::to_string(n) + ".json")).string();
        out = rt::OpenNewFile(path);
        // Only a name already in use is worth another number. Other errors, such as a missing
        // directory, would come back for each of the remaining names.
        if (!out && errno != EEXIST) break;
    }
    if (!out) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The file is closed first, so it is closed even after a short write. Closing also flushes
    // buffered text, so a full disk may show up only here.
    return std::fclose(out) == 0 && ok;
}

bool Replay::Load(const std::string& path, std::string& error) {
    std::string text;
    switch (rt::ReadWholeFile(path, kMaxFileBytes, text)) {
        case rt::FileRead::Read: return Parse(text, path, error);
        case rt::FileRead::CannotOpen: error = "cannot open the replay " + path; return false;
        case rt::FileRead::TooLarge:
            error = path + ": larger than a replay may be (" + std::to_string(kMaxFileBytes >> 20) + " MiB)";
            return false;
        // Leaves the switch for the general message below it; the other cases return by
        // themselves.
        case rt::FileRead::CannotRead: break;
    }
    error = "cannot read the replay " + path;
    return false;
}

bool Replay::Parse(const std::string& text, const std::string& name, std::string& error) {
    name_ = name;
    events_.clear();
    next_ = 0;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // turns into an ordinary error message.
    rt::Json j = rt::Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = name + ": not a replay (expected a JSON object)";
        return false;
    }
    if (!j.contains("version") || j["version"] != 1) {
        error = name + ": /version: expected 1";
        return false;
    }
    // Compared as the JSON's double, so no value narrows into the range on its way to a float.
    if (!j.contains("dt") || !j["dt"].is_number() || !(j["dt"].get<double>() >= double(kMinFrameTime)) ||
        j["dt"].get<double>() > double(kMaxFrameTime)) {
        error = name + ": /dt: expected a frame time in seconds from 0.0001 to 1";
        return false;
    }
    frameTime_ = j["dt"].get<float>();
    // -1 means that the file gives no length; the last event then decides where the replay ends.
    frames_ = -1;
    if (j.contains("frames")) {
        // A fraction or a negative count is refused here, so that when Whole fails below the only
        // reason left is a count above kMaxFrame, as its message says.
        if (!j["frames"].is_number_integer() ||
            (j["frames"].is_number_integer() && !j["frames"].is_number_unsigned() && j["frames"].get<int64_t>() < 0)) {
            error = name + ": /frames: expected a whole number of frames";
            return false;
        }
        if (!Whole(j, "frames", 0, kMaxFrame, frames_)) {
            error = name + ": /frames: more than " + std::to_string(kMaxFrame) + " frames";
            return false;
        }
    }
    scene_.clear();
    sets_.clear();
    if (j.contains("scene")) {
        if (!j["scene"].is_string() || j["scene"].get<std::string>().empty()) {
            error = name + ": /scene: expected a scene name";
            return false;
        }
        scene_ = j["scene"].get<std::string>();
    }
    if (j.contains("set")) {
        if (!j["set"].is_object()) {
            error = name + ": /set: expected an object of stored values";
            return false;
        }
        for (auto& [key, value] : j["set"].items()) {
            bool whole =
                value.is_number_integer() && value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX;
            // Integers outside 32 bits do not slip through as reals, because only numbers written
            // as floating point count here: 3000000000 is refused while 3000000000.0 is accepted.
            // The bound keeps the value within what a float can hold.
            bool real = value.is_number_float() && std::isfinite(value.get<double>()) &&
                        std::fabs(value.get<double>()) <= 3.4e38;
            if (key.empty() || !(whole || real)) {
                error = name + ": /set/" + key + ": expected a 32-bit integer or a finite number";
                return false;
            }
            sets_.emplace_back(key, value);
        }
    }
    // The list is required but may be empty, as in a replay that only runs for a number of frames.
    if (!j.contains("events") || !j["events"].is_array()) {
        error = name + ": /events: expected a list of events";
        return false;
    }
    const rt::Json& list = j["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const rt::Json& ev = list[i];
        std::string where = name + ": event " + std::to_string(i);
        // Captures `where` by reference, so failures found after the type is known also name the
        // type and frame that are appended to it further down.
        auto fail = [&](const std::string& what) {
            error = where + ": " + what;
            return false;
        };
        if (!ev.is_object()) return fail("expected an object");
        if (!ev.contains("frame") || !ev["frame"].is_number_integer() ||
            (!ev["frame"].is_number_unsigned() && ev["frame"].get<int64_t>() < 0))
            return fail("expected \"frame\": a frame number");
        ReplayEvent e;
        if (!Whole(ev, "frame", 0, kMaxFrame, e.frame))
            return fail("\"frame\" is beyond the last frame a replay may have, " + std::to_string(kMaxFrame));
        if (!ev.contains("type") || !ev["type"].is_string()) return fail("expected \"type\"");
        // Kept from before the sort, so that a message at play time still points to the event's
        // place in the file.
        e.index = i;
        std::string type = ev["type"].get<std::string>();
        where += " (" + type + " at frame " + std::to_string(e.frame) + ")";
        if (type == "tap") {
            e.type = ReplayEvent::Type::Tap;
            if (!ev.contains("path") || !ev["path"].is_string() || ev["path"].get<std::string>().empty())
                return fail("expected \"path\": an object path");
            e.path = ev["path"].get<std::string>();
        } else if (type == "touch") {
            e.type = ReplayEvent::Type::Touch;
            long finger = 0;
            if (!Whole(ev, "finger", 0, 31, finger)) return fail("expected \"finger\": 0 to 31");
            e.finger = int(finger);
            // A missing phase, one that is not a string and an unknown name all end up as -1, so a
            // single test covers them.
            e.phase =
                ev.contains("phase") && ev["phase"].is_string() ? IndexOf(kPhases, ev["phase"].get<std::string>()) : -1;
            if (e.phase < 0) return fail("expected \"phase\": began, moved, stationary, ended or canceled");
            if (!Number(ev, "x", e.value.x) || !Number(ev, "y", e.value.y))
                return fail("expected \"x\" and \"y\" in pixels");
        } else if (type == "pointer") {
            e.type = ReplayEvent::Type::Pointer;
            e.phase = ev.contains("action") && ev["action"].is_string()
                          ? IndexOf(kPointer, ev["action"].get<std::string>())
                          : -1;
            if (e.phase < 0) return fail("expected \"action\": down, move or up");
            if (!Number(ev, "x", e.value.x) || !Number(ev, "y", e.value.y))
                return fail("expected \"x\" and \"y\" in pixels");
        } else if (type == "key") {
            e.type = ReplayEvent::Type::Key;
            std::string k = ev.contains("key") && ev["key"].is_string() ? ev["key"].get<std::string>() : "";
            auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& n) { return k == n.name; });
            if (it == std::end(kKeys)) return fail("unknown \"key\" \"" + k + "\"");
            e.key = int(it->key);
            // Starts at -1 when an action is present, so one that is not a string is refused
            // instead of passing as a press.
            e.phase = ev.contains("action") ? -1 : kKeyPress;
            if (ev.contains("action") && ev["action"].is_string())
                e.phase = IndexOf(kKeyActions, ev["action"].get<std::string>());
            if (e.phase < 0) return fail("expected \"action\": press, down or up");
        } else if (type == "tilt") {
            e.type = ReplayEvent::Type::Tilt;
            if (!Number(ev, "x", e.value.x) || !Number(ev, "y", e.value.y) || !Number(ev, "z", e.value.z))
                return fail("expected \"x\", \"y\" and \"z\" (acceleration in g)");
        } else if (type == "ads") {
            e.type = ReplayEvent::Type::Ads;
            // An absent setting is accepted and keeps its -1; one that is present must be a
            // boolean. False therefore means a bad value, not a missing one.
            auto flag = [&](const char* key, int& out) {
                if (!ev.contains(key)) return true;
                if (!ev[key].is_boolean()) return false;
                out = ev[key].get<bool>() ? 1 : 0;
                return true;
            };
            if (!flag("video", e.video) || !flag("interstitial", e.interstitial) || !flag("auto", e.autoFinish))
                return fail("\"video\", \"interstitial\" and \"auto\" must be true or false");
        } else if (type == "ad_result") {
            e.type = ReplayEvent::Type::AdResult;
            e.result = ev.contains("result") && ev["result"].is_string()
                           ? IndexOf(kResults, ev["result"].get<std::string>())
                           : -1;
            if (e.result < 0) return fail("expected \"result\": Finished, Skipped or Failed");
        } else {
            return fail("unknown event type");
        }
        events_.push_back(e);
    }
    // The sort must be stable: a pointer's down and up on the same frame have to reach the input
    // in the order the file lists them.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    lastFrame_ = events_.empty() ? 0 : events_.back().frame;
    // `frames_` is a count, so its last frame is one less. With 600 frames and the last event at
    // 120 this gives 599; with 100 frames it stays 120, so a short count never cuts off events.
    if (frames_ >= 0) lastFrame_ = std::max(lastFrame_, frames_ - 1);
    return true;
}

bool TapPoint(rt::Engine& engine, const std::string& path, rt::Vec2& point, std::string& why) {
    rt::SceneObject* o = engine.FindByPath(path);
    // An object that exists but is inactive, itself or through a parent, is refused like a missing
    // one.
    if (!o || !o->activeInHierarchy()) {
        why = "no active object at \"" + path + "\" in scene \"" + engine.sceneName() + "\"";
        return false;
    }
    // A UI rectangle already knows its place on the screen, so it needs no camera; other objects
    // are projected from their world position.
    if (auto* r = o->GetComponent<rt::UiRect>()) {
        point = r->ScreenCenter();
    } else if (auto* cam = rt::Camera::main(engine)) {
        rt::Vec3 s = cam->WorldToScreenPoint(o->position());
        point = {s.x, s.y};
    } else {
        why = "no camera to tap \"" + path + "\" through";
        return false;
    }
    return true;
}

bool Replay::Tap(rt::Engine& engine, const ReplayEvent& e, std::string& error) {
    // The press lands where a finger would touch the object on the screen.
    rt::Vec2 p;
    std::string why;
    // The path is resolved when the tap is played, not when the file is read, so the object has to
    // be active on that very frame.
    if (!TapPoint(engine, e.path, p, why)) {
        error =
            name_ + ": event " + std::to_string(e.index) + " (tap at frame " + std::to_string(e.frame) + "): " + why;
        return false;
    }
    auto* in = engine.Get<rt::Input>();
    // Press and release are queued together at one point, so a tap never leaves the pointer down
    // for later frames.
    in->QueuePointerDown(p);
    in->QueuePointerUp(p);
    return true;
}

bool Replay::ApplyFrame(rt::Engine& engine, long frame, std::string& error) {
    auto* in = engine.Get<rt::Input>();
    auto* ads = engine.Get<rt::Adverts>();
    // Takes events of earlier frames as well, so if the caller jumps from frame 10 to 13, those of
    // 11 and 12 are still delivered, in order.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // The cursor moves on before the event is played, so a tap that fails is not tried again
        // by a later call.
        const ReplayEvent& e = events_[next_++];
        switch (e.type) {
            case ReplayEvent::Type::Tap:
                if (!Tap(engine, e, error)) return false;
                break;
            case ReplayEvent::Type::Touch:
                in->QueueTouch(e.finger, rt::TouchPhase(e.phase), {e.value.x, e.value.y});
                break;
            case ReplayEvent::Type::Pointer:
                if (e.phase == 0)
                    in->QueuePointerDown({e.value.x, e.value.y});
                else if (e.phase == 1)
                    in->QueuePointerMove({e.value.x, e.value.y});
                else
                    in->QueuePointerUp({e.value.x, e.value.y});
                break;
            case ReplayEvent::Type::Key:
                // A press passes both tests and queues down and then up; a "down" or an "up"
                // passes just one. A key sent down alone stays held until an "up" event follows.
                if (e.phase != kKeyUp) in->QueueKeyDown(rt::Key(e.key));
                if (e.phase != kKeyDown) in->QueueKeyUp(rt::Key(e.key));
                break;
            case ReplayEvent::Type::Tilt: in->SetAcceleration(e.value); break;
            case ReplayEvent::Type::Ads:
                // Only settings the event names are touched, so {"video": false} leaves the
                // interstitial and automatic finishing as they were.
                if (e.video >= 0) ads->SetVideoReady(e.video == 1);
                if (e.interstitial >= 0) ads->SetInterstitialLoaded(e.interstitial == 1);
                if (e.autoFinish >= 0) ads->SetAutoFinish(e.autoFinish == 1);
                break;
            case ReplayEvent::Type::AdResult: ads->Finish(rt::ShowResult(e.result)); break;
        }
    }
    return true;
}

}  // namespace app
