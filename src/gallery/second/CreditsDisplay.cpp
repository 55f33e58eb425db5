/*
 * Settles which swipe control drives the roll, keeps it in the field, then hands it to the shared
 * code through Configure.
 */
#include "gallery/second/CreditsDisplay.h"

namespace gallery2 {

RT_REGISTER_NAMED(CreditsDisplay, Gallery2CreditsDisplay, "gallery2.CreditsDisplay") {
    c.Field("swipeCtrl", &CreditsDisplay::swipeCtrl);
    gallery::DescribeCreditsDisplay(c);
}

void CreditsDisplay::Awake() {
    swipeCtrl = gallery::ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery2
