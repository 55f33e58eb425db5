#include "gallery/CreditsDisplay.h"

namespace gallery {

RT_REGISTER_NAMED(CreditsDisplay, GalleryCreditsDisplay, "gallery.CreditsDisplay") {
    c.Field("swipeCtrl", &CreditsDisplay::swipeCtrl);
    DescribeCreditsDisplay(c);
}

void CreditsDisplay::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
}

}  // namespace gallery
