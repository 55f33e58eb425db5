#include "level/ScreenShotScript.h"

#include <string>

#include "level/Cash.h"
#include "level/Keys.h"

RT_REGISTER(ScreenShotScript) {
    c.Field("resolutionX", &ScreenShotScript::resolutionX);
}

void ScreenShotScript::Start() {
    input_ = engine().Get<rt::Input>();
    counter_ = store().GetInt(keys::kImageName, 0);
}

void ScreenShotScript::Update() {
    if (!input_ || !input_->GetKeyDown(rt::Key::F)) return;
    counter_ = SaturatingAdd(counter_, 1);
    store().SetInt(keys::kImageName, counter_);
    log().Info("meknvlkefnvldknv");
    engine().CaptureScreen("Image" + std::to_string(counter_) + ".png", resolutionX);
}
