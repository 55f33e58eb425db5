#pragma once
// A line of text that answers a press for a moment and goes: "+500 cash for the video", "The
// store could not be opened". It sits hidden on its own object; Say shows the object with the
// text and hides it again after `seconds` of real time (a later Say starts the time afresh).
#include <string>

#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

class NoteLabel : public rt::Script {
    RT_COMPONENT(NoteLabel)
public:
    float seconds = 2.5f;  // real time a note stays up

    void Say(const std::string& text);

private:
    rt::Routine HideLater(int note);
    int said_ = 0;  // notes said so far; only the newest one hides the line
};
