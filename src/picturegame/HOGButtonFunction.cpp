/*
 * Each press starts its own routine that waits and then sends the message, so two quick presses
 * send two.
 */
#include "picturegame/HOGButtonFunction.h"

namespace picturegame {

RT_REGISTER(HOGButtonFunction) {
    c.Base<HOGButtonPress>();
    c.Field("functionTarget", &HOGButtonFunction::functionTarget);
    c.Field("functionName", &HOGButtonFunction::functionName);
    c.Field("functionDelay", &HOGButtonFunction::functionDelay);
}

void HOGButtonFunction::Start() {
    if (!functionName.empty()) functionOp_ = rt::InternOp(functionName);
}

void HOGButtonFunction::Pressed() { StartRoutine(Deliver()); }

rt::Routine HOGButtonFunction::Deliver() {
    co_await rt::WaitSeconds(functionDelay);
    // The operation stays -1 when no name was given, and then the press sends nothing.
    if (functionOp_ >= 0 && functionTarget) functionTarget->SendMessage(functionOp_);
}

}  // namespace picturegame
