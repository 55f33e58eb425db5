#pragma once
// The capture tool: every press of F writes the screen to "Image" + number + ".png" and says so
// on the screen for a moment ("Saved Image3.png").
#include <cstdint>

#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "engine/core/Registry.h"
#include "engine/store/Store.h"

class ScreenShotScript : public rt::Script {
    RT_COMPONENT(ScreenShotScript)
public:
    static constexpr double kNoteSeconds = 2.0;  // real time the note stays up

    int32_t resolutionX = 1;  // super-size factor of the capture

    void Start() override;
    void Update() override;
    void OnGUI() override;

    const std::string& note() const { return note_; }

private:
    int32_t counter_ = 0;          // number of the last capture
    rt::Store::Handle imageName_;  // "ImageName"
    rt::Input* input_ = nullptr;
    rt::Gui* gui_ = nullptr;
    rt::GuiStyle noteStyle_;
    std::string note_;
    double noteUntil_ = -1;
};
