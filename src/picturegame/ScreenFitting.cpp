/*
 * Fits the camera, background and top bar to the screen's shape. Records are read from scene data,
 * and at scene start each one's aspect is turned into a whole-number key and compared with the
 * camera's. Apply then writes a matching record's values, and relies on Start having found the
 * camera.
 */
#include "picturegame/ScreenFitting.h"

#include <nlohmann/json.hpp>

#include "picturegame/PictureHelpers.h"

namespace picturegame {

// Two decimals of the ratio decide: 1920 by 1080 is 1.777..., which gives 178. Whole keys make the
// exact comparison in Start dependable.
float AspectKey(float ratio) { return RoundHalfEven(ratio * 100.0f); }

// A zero height would divide by zero, so such a record gets key 0.
float CustomAspects::Key() const { return aspect.y != 0 ? AspectKey(aspect.x / aspect.y) : 0.0f; }

}  // namespace picturegame

namespace rt {

std::string FieldCodec<picturegame::CustomAspects>::Read(const Json& j, picturegame::CustomAspects& r,
                                                         LinkContext& ctx) {
    if (!j.is_object()) return "expected a screen-shape record {\"aspect\", \"cameraSize\", ...}";
    auto read = [&](const char* key, auto& field) -> std::string {
        // An absent key is no error and leaves the field at its value.
        if (!j.contains(key)) return {};
        auto err = FieldCodec<std::decay_t<decltype(field)>>::Read(j[key], field, ctx);
        return err.empty() ? err : std::string(key) + ": " + err;
    };
    // The list runs all four reads before the loop looks at a result, so the fields after a bad
    // one are still filled; the first error in this order is returned.
    for (auto err : {read("aspect", r.aspect), read("cameraSize", r.cameraSize),
                     read("backgroundScale", r.backgroundScale), read("topBarPosition", r.topBarPosition)})
        if (!err.empty()) return err;
    return {};
}

}  // namespace rt

namespace picturegame {

RT_REGISTER(HOGAspectRatios) {
    c.Field("backgroundObject", &HOGAspectRatios::backgroundObject);
    c.Field("topBarObject", &HOGAspectRatios::topBarObject);
    c.Field("customAspect", &HOGAspectRatios::customAspect);
}

void HOGAspectRatios::Start() {
    cameraObject = object()->GetComponent<rt::Camera>();
    if (!cameraObject) return;
    const float screenKey = AspectKey(cameraObject->aspect());
    // Every matching record is applied in turn, so the last one decides.
    for (const CustomAspects& record : customAspect)
        if (record.Key() == screenKey) Apply(record);
}

void HOGAspectRatios::Apply(const CustomAspects& record) {
    cameraObject->orthographicSize = record.cameraSize;
    if (backgroundObject) {
        rt::Vec3 s = backgroundObject->localScale();
        // Only x and y come from the record; z stays as the scene set it.
        backgroundObject->SetLocalScale({record.backgroundScale.x, record.backgroundScale.y, s.z});
    }
    if (topBarObject) {
        rt::Vec3 p = topBarObject->position();
        topBarObject->SetPosition({record.topBarPosition.x, record.topBarPosition.y, p.z});
    }
}

}  // namespace picturegame
