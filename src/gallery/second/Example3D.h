#pragma once
// Several swipe controls, each on a 3D object, get input bands laid over their objects'
// screen positions; each object turns about its vertical axis by 90 degrees per value.
#include <vector>

#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class Example3D : public rt::Script {
    RT_COMPONENT(Example3D)
public:
    // Half a second of game time after the scene starts, the bands are centred on the objects.
    static constexpr float kLayoutDelaySeconds = 0.5f;
    static constexpr float kDragWidthScreenShare = 0.3f;  // of the screen width, per value
    static constexpr int kMaxValue = 10;

    std::vector<SwipeControl*> swipeCtrl;
    std::vector<rt::Rect> mouseRect;

    void Start() override;
    void Update() override;

private:
    rt::Routine LayOut();
};

}  // namespace gallery2
