#include "gallery/CreditsDisplay.h"

namespace gallery {

RT_REGISTER_NAMED(CreditsDisplay, GalleryCreditsDisplay, "gallery.CreditsDisplay") {
    c.Field("swipeCtrl", &CreditsDisplay::swipeCtrl);
    DescribeCreditsDisplay(c);
}

void CreditsDisplay::Awake() {
    swipeCtrl = ControlOrOwn(swipeCtrl, *this);
    Configure(swipeCtrl);
    // The pages come into view one by one as the credits run: read them all now.
    if (auto* gui = engine().Get<rt::Gui>())
        for (const std::string& page : img) gui->PreparePicture(page);
}

}  // namespace gallery
