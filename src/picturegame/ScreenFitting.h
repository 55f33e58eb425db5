#pragma once
// The picture game's screen fitting: the screen-shape records and the script that applies
// the matching one to the camera, the background and the top bar.
#include <vector>

#include "engine/core/Camera.h"
#include "engine/base/Math.h"
#include "engine/core/Registry.h"

namespace picturegame {

struct CustomAspects {
    rt::Vec2 aspect{16, 9};             // width, height of the screen shape
    float cameraSize = 5;               // orthographic size (half the visible height)
    rt::Vec2 backgroundScale{3.5f, 2};  // local scale x, y of the background
    rt::Vec2 topBarPosition{0, 4};      // world x, y of the top bar

    // The record's shape as a whole number: width / height x 100, halves to even (16:9 -> 178).
    float Key() const;
};

// The shape of a ratio as records compare it: ratio x 100, rounded halves to even.
float AspectKey(float ratio);

}  // namespace picturegame

namespace rt {
// A record in a scene file: {"aspect": [16, 9], "cameraSize": 5, "backgroundScale": [3.5, 2],
// "topBarPosition": [0, 4]}; keys left out keep their defaults.
template <> struct FieldCodec<picturegame::CustomAspects> {
    static std::string Read(const Json& j, picturegame::CustomAspects& r, LinkContext& ctx);
    static void Refs(picturegame::CustomAspects&, RefVisitor&) {}
    static constexpr bool kHasRefs = false;
};
}  // namespace rt

namespace picturegame {

// Fits the picture game's camera, background and top bar to the screen's shape once, when the
// scene starts, from a table of screen-shape records. Sits on the camera's object.
class HOGAspectRatios : public rt::Script {
    RT_COMPONENT(HOGAspectRatios)
public:
    rt::Camera* cameraObject = nullptr;  // internal: the camera of this object
    rt::SceneObject* backgroundObject = nullptr;
    rt::SceneObject* topBarObject = nullptr;
    std::vector<CustomAspects> customAspect;  // the table, in order; the last match decides

    void Start() override;

private:
    void Apply(const CustomAspects& record);
};

}  // namespace picturegame
