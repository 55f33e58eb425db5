#pragma once
// The second set's gallery borders.
#include "gallery/ExampleGUIBordersCore.h"
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class ExampleGUIBorders : public gallery::ExampleGUIBordersCore {
    RT_COMPONENT(ExampleGUIBorders)
public:
    SwipeControl* swipeControl = nullptr;

    void Awake() override;
};

}  // namespace gallery2
