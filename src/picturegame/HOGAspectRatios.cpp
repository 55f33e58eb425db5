/*
 * Compares the camera's aspect with each record of the table through the same rounded key and
 * copies the matching record's camera size, background scale and top bar position into the scene.
 */
#include "picturegame/HOGAspectRatios.h"

namespace picturegame {

RT_REGISTER(HOGAspectRatios) {
    c.Field("backgroundObject", &HOGAspectRatios::backgroundObject);
    c.Field("topBarObject", &HOGAspectRatios::topBarObject);
    c.Field("customAspect", &HOGAspectRatios::customAspect);
}

void HOGAspectRatios::Start() {
    cameraObject = object()->GetComponent<rt::Camera>();
    if (!cameraObject) return;
    // Both sides go through AspectKey, which is why the exact float comparison below works.
    const float screenKey = AspectKey(cameraObject->aspect());
    // Every matching record is applied in turn, so the last one decides.
    for (const CustomAspects& record : customAspect)
        if (record.Key() == screenKey) Apply(record);
}

// Start has checked the camera before calling this; the background and the bar are optional.
void HOGAspectRatios::Apply(const CustomAspects& record) {
    cameraObject->orthographicSize = record.cameraSize;
    if (backgroundObject) {
        rt::Vec3 s = backgroundObject->localScale();
        // Depth is kept, since the record holds x and y only.
        backgroundObject->SetLocalScale({record.backgroundScale.x, record.backgroundScale.y, s.z});
    }
    if (topBarObject) {
        rt::Vec3 p = topBarObject->position();
        topBarObject->SetPosition({record.topBarPosition.x, record.topBarPosition.y, p.z});
    }
}

}  // namespace picturegame
