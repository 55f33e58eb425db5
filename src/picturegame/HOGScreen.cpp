/*
 * Switches the script's own object off and on in answer to the messages registered here.
 */
#include "picturegame/HOGScreen.h"

namespace picturegame {

RT_REGISTER(HOGScreen) {
    c.Op("Hide", &HOGScreen::Hide);
    c.Op("Show", &HOGScreen::Show);
}

void HOGScreen::Hide() { object()->SetActive(false); }
void HOGScreen::Show() { object()->SetActive(true); }

}  // namespace picturegame
