/*
 * Turns a screen-shape record into a number that can be matched against the screen, and reads and
 * writes such records as JSON. The codec hands each field to the codec of its own type, so it adds
 * just the key names and the error prefix.
 */
#include "picturegame/CustomAspects.h"

#include "picturegame/PictureHelpers.h"

namespace picturegame {

// A 1920 by 1080 screen gives 1.7778 * 100, rounded to 178, so tiny differences in the ratio still
// give the same key.
float AspectKey(float ratio) { return RoundHalfEven(ratio * 100.0f); }

float CustomAspects::Key() const {
    // A zero height gives key 0 instead of a division by zero.
    return aspect.y != 0 ? AspectKey(aspect.x / aspect.y) : 0.0f;
}

}  // namespace picturegame

namespace rt {

std::string FieldCodec<picturegame::CustomAspects>::Read(const Json& j, picturegame::CustomAspects& r,
                                                         LinkContext& ctx) {
    if (!j.is_object()) return "expected a screen-shape record {\"aspect\", \"cameraSize\", ...}";
    auto read = [&](const char* key, auto& field) -> std::string {
        // A missing key is no error: the field keeps the value it had.
        if (!j.contains(key)) return {};
        auto err = FieldCodec<std::decay_t<decltype(field)>>::Read(j[key], field, ctx);
        return err.empty() ? err : std::string(key) + ": " + err;
    };
    // The list is built first, so all four fields are read before the first error is returned.
    for (auto err : {read("aspect", r.aspect), read("cameraSize", r.cameraSize),
                     read("backgroundScale", r.backgroundScale), read("topBarPosition", r.topBarPosition)})
        if (!err.empty()) return err;
    return {};
}

Json FieldCodec<picturegame::CustomAspects>::Dump(const picturegame::CustomAspects& r) {
    return {{"aspect", FieldCodec<Vec2>::Dump(r.aspect)},
            {"cameraSize", r.cameraSize},
            {"backgroundScale", FieldCodec<Vec2>::Dump(r.backgroundScale)},
            {"topBarPosition", FieldCodec<Vec2>::Dump(r.topBarPosition)}};
}

}  // namespace rt
