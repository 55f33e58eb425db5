#pragma once
// One object turns about its vertical axis by 90 degrees per value of a 3D swipe control.
#include "gallery/second/SwipeControlFor3D.h"

namespace gallery2 {

class Example3D2 : public rt::Script {
    RT_COMPONENT(Example3D2)
public:
    SwipeControlFor3D* swipeCtrl = nullptr;

    void Update() override;
};

}  // namespace gallery2
