/*
 * Copies the control's smoothed value to this object's turn every frame, and does nothing while no
 * control is set.
 */
#include "gallery/second/Example3D2.h"

#include "gallery/second/Turn.h"

namespace gallery2 {

RT_REGISTER_NAMED(Example3D2, Gallery2Example3D2, "gallery2.Example3D2") {
    c.Field("swipeCtrl", &Example3D2::swipeCtrl);
}

void Example3D2::Update() {
    if (swipeCtrl) TurnToValue(*object(), swipeCtrl->smoothValue);
}

}  // namespace gallery2
