#include "level/ScreenShotScript.h"

#include <string>

#include "level/Cash.h"
#include "level/Keys.h"

RT_REGISTER(ScreenShotScript) { c.Field("resolutionX", &ScreenShotScript::resolutionX); }

namespace {
// Where the note of a capture shows: a strip at the foot of the screen, in GUI pixels.
constexpr float kNoteWidthPx = 320;
constexpr float kNoteHeightPx = 36;
constexpr float kNoteMarginPx = 70;
}  // namespace

void ScreenShotScript::Start() {
    input_ = engine().Get<rt::Input>();
    gui_ = engine().Get<rt::Gui>();
    noteStyle_.fontSize = 20;
    imageName_ = store().Resolve(keys::kImageName);
    counter_ = store().GetInt(imageName_, 0);
}

void ScreenShotScript::Update() {
    if (!input_ || !input_->GetKeyDown(rt::Key::F)) return;
    counter_ = SaturatingAdd(counter_, 1);
    store().SetInt(imageName_, counter_);
    log().Info("meknvlkefnvldknv");
    const std::string name = "Image" + std::to_string(counter_) + ".png";
    bool saved = engine().CaptureScreen(name, resolutionX);
    // The picture is taken before the note first shows, so the note is not in it.
    note_ = saved ? "Saved " + name : "Could not save " + name;
    noteUntil_ = time().realtime + kNoteSeconds;
}

void ScreenShotScript::OnGUI() {
    if (!gui_ || time().realtime >= noteUntil_) return;
    float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    gui_->matrix = rt::Mat4::Identity();
    gui_->Box({(w - kNoteWidthPx) * 0.5f, h - kNoteMarginPx - kNoteHeightPx, kNoteWidthPx, kNoteHeightPx}, note_,
              noteStyle_);
}
