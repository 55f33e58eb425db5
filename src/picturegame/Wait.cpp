/*
 * Holds a routine in a frame-by-frame loop until the real-time clock reaches an end set
 * beforehand.
 */
#include "picturegame/Wait.h"

namespace picturegame {

RT_REGISTER(Wait) {}

RT_UNOPTIMISED_ROUTINE rt::Routine Wait::WaitForSecRealtime(const rt::Time& clock, float seconds) {
    const double end = clock.realtime + double(seconds);
    while (clock.realtime < end) co_await rt::NextFrame();
}

}  // namespace picturegame
