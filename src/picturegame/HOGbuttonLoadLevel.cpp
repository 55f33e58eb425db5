/*
 * A press starts a routine that waits out the delay in game time and then loads the named scene;
 * an empty name loads nothing.
 */
#include "picturegame/HOGbuttonLoadLevel.h"

#include "engine/core/Engine.h"

namespace picturegame {

RT_REGISTER(HOGbuttonLoadLevel) {
    c.Base<HOGButtonPress>();
    c.Field("levelName", &HOGbuttonLoadLevel::levelName);
    c.Field("delay", &HOGbuttonLoadLevel::delay);
}

void HOGbuttonLoadLevel::Pressed() { StartRoutine(LoadAfterDelay()); }

rt::Routine HOGbuttonLoadLevel::LoadAfterDelay() {
    co_await rt::WaitSeconds(delay);
    if (!levelName.empty()) engine().LoadScene(levelName);
}

}  // namespace picturegame
