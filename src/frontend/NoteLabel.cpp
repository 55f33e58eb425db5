/*
 * Shows a note and starts one hiding timer per call, told apart by number.
 */
#include "frontend/NoteLabel.h"

#include "level/LevelHelpers.h"

RT_REGISTER(NoteLabel) { c.Field("seconds", &NoteLabel::seconds); }

void NoteLabel::Say(const std::string& text) {
    level::SetLabel(object()->GetComponent<rt::Text>(), text);
    object()->SetActive(true);
    StartRoutine(HideLater(++said_));
}

rt::Routine NoteLabel::HideLater(int note) {
    co_await rt::WaitRealSeconds(seconds);
    // When note 1's timer ends after note 2 was said, 1 differs from 2 and the line stays.
    if (note == said_) object()->SetActive(false);
}
