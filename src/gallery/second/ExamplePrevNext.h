#pragma once
// "Previous" and "Next" buttons under a gallery that step its control; each is disabled at its
// end of the row.
#include "gallery/second/SwipeControl.h"

namespace gallery2 {

class ExamplePrevNext : public rt::Script {
    RT_COMPONENT(ExamplePrevNext)
public:
    SwipeControl* swipeCtrl = nullptr;

    void Awake() override;
    void OnGUI() override;

private:
    rt::Gui* gui_ = nullptr;
};

}  // namespace gallery2
