#pragma once
// Fits the picture game's camera, background and top bar to the screen's shape once, when the
// scene starts, from a table of screen-shape records. Sits on the camera's object.
#include <vector>

#include "picturegame/CustomAspects.h"
#include "platform/Camera.h"

namespace picturegame {

class HOGAspectRatios : public rt::Script {
    RT_COMPONENT(HOGAspectRatios)
public:
    rt::Camera* cameraObject = nullptr;         // internal: the camera of this object
    rt::SceneObject* backgroundObject = nullptr;
    rt::SceneObject* topBarObject = nullptr;
    std::vector<CustomAspects> customAspect;     // the table, in order; the last match decides

    void Start() override;

private:
    void Apply(const CustomAspects& record);
};

}  // namespace picturegame
