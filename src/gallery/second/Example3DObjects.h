#pragma once
// A row of 3D objects slides sideways under a full-screen swipe control; the object at the
// current position is lifted to height 1, its neighbours sink to 0 one value away.
#include <vector>

#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class Example3DObjects : public rt::Script {
    RT_COMPONENT(Example3DObjects)
public:
    SwipeControl* swipeCtrl = nullptr;
    std::vector<rt::SceneObject*> obj;
    float minXPos = 0;
    float maxXPos = 115;
    float xDist = 0;
    float swipeSmoothFactor = 1;

    void Start() override;
    void Update() override;
};

}  // namespace gallery2
