/*
 * Start fits one control to the row, with one value per object, and Update places each object from
 * its index and the control's smoothed value. The spacing is fixed in Start, so a later change to
 * maxXPos or to the number of objects does not alter it.
 */
#include "gallery/second/Example3DObjects.h"

#include <algorithm>
#include <cmath>

namespace gallery2 {

RT_REGISTER_NAMED(Example3DObjects, Gallery2Example3DObjects, "gallery2.Example3DObjects") {
    c.Field("swipeCtrl", &Example3DObjects::swipeCtrl);
    c.Field("obj", &Example3DObjects::obj);
    c.Field("minXPos", &Example3DObjects::minXPos);
    c.Field("maxXPos", &Example3DObjects::maxXPos);
}

void Example3DObjects::Start() {
    xDist = maxXPos - minXPos;
    if (!swipeCtrl) swipeCtrl = object()->AddComponent<SwipeControl>();
    const gallery::Units screen = gallery::ScreenUnits(engine());
    const int w = int(screen.width);
    SwipeControl& ctrl = *swipeCtrl;
    ctrl.skipAutoSetup = true;
    ctrl.clickEdgeToSwitch = false;
    ctrl.SetMouseRect({0, 0, screen.width, screen.height});
    // Values are object indices: five objects give a maxValue of 4 and a startValue of 2.
    ctrl.maxValue = int(obj.size()) - 1;
    ctrl.currentValue = ctrl.maxValue;
    ctrl.startValue = gallery::RoundToInt(float(ctrl.maxValue) * 0.5f);
    // A row of one object has no step: the drag width and the spacing are 0, so nothing moves.
    bool hasSteps = ctrl.maxValue > 0;
    // The test also keeps a maxValue of 0 from dividing by zero. With 960 units and a maxValue of
    // 4, a step is 240.
    const int stepPx = hasSteps ? w / ctrl.maxValue : 0;  // whole units a step
    ctrl.partWidth = float(stepPx);
    ctrl.Setup();
    swipeSmoothFactor = hasSteps ? 1.0f / float(ctrl.maxValue) : 0.0f;
}

void Example3DObjects::Update() {
    if (!swipeCtrl) return;
    float s = swipeCtrl->smoothValue;
    for (size_t i = 0; i < obj.size(); ++i) {
        rt::SceneObject* o = obj[i];
        if (!o) continue;
        float fi = float(i);
        rt::Vec3 p = o->position();
        // This is minXPos + (i - s) * spacing, so the current object stands at minXPos. With xDist
        // 115 and a factor of 0.25 the spacing is 28.75.
        p.x = minXPos + fi * (xDist * swipeSmoothFactor) - s * swipeSmoothFactor * xDist;
        // At s = 2.5, objects 2 and 3 are both at height 0.5 and the others at 0.
        p.y = 1.0f - std::min(std::fabs(fi - s), 1.0f);
        o->SetPosition(p);
    }
}

}  // namespace gallery2
