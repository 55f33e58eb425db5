#pragma once
// The engine fixture on a content folder of its own holding every scene the front end opens,
// so a requested load really happens.
#include <string>

#include "Fixture.h"
#include "GameContent.h"
#include "engine/services/Adverts.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace frontend_test {

class FrontendFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        rt::EngineConfig config;
        config.contentDir = testing_support::WriteGameSceneList(dir_.File("content"));
        MakeEngine(config);
        // Adverts come only when a test says so.
        ads().loadSeconds = -1;
        ads().SetVideoReady(false);
        ads().SetInterstitialLoaded(false);
    }

    rt::Adverts& ads() { return *engine().Get<rt::Adverts>(); }
    rt::Input& input() { return *engine().Get<rt::Input>(); }
    bool Shown(const std::string& path) { return Obj(path)->activeSelf(); }
    int Clicks() { return Comp<rt::AudioSource>("buttonclick")->playCount; }

    // Presses and releases the pointer at the screen centre of a UI object, one frame each.
    void Tap(const std::string& path) {
        rt::Vec2 at = Comp<rt::UiRect>(path)->ScreenCenter();
        input().QueuePointerDown(at);
        Frame(kFrame);
        input().QueuePointerUp(at);
        Frame(kFrame);
    }

    // A frame time that sums exactly in binary, so thresholds can be hit on the dot.
    static constexpr float kFrame = 1.0f / 16.0f;
};

}  // namespace frontend_test
