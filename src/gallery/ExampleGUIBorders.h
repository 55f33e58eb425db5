#pragma once
// The main set's gallery borders.
#include "gallery/ExampleGUIBordersCore.h"
#include "gallery/SwipeControl.h"

namespace gallery {

class ExampleGUIBorders : public ExampleGUIBordersCore {
    RT_COMPONENT(ExampleGUIBorders)
public:
    SwipeControl* swipeCtrl = nullptr;

    void Awake() override;
};

}  // namespace gallery
