#pragma once
// Shared helpers of the gallery tests: a fixture with the screen size set, pointer and finger
// input given in GUI-plane units (origin top left), and the textures of the last GUI pass.
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/ui/Gui.h"
#include "engine/input/Input.h"

namespace gallery_test {

class GalleryFixture : public testing_support::EngineFixture {
protected:
    void SetScreen(int w, int h) { engine().SetScreenSize(w, h); }
    rt::Input& input() { return *engine().Get<rt::Input>(); }
    rt::Gui& gui() { return *engine().Get<rt::Gui>(); }
    // GUI-plane units to screen pixels (a unit is a pixel at the usual pixel ratio of 1).
    rt::Vec2 Screen(float x, float y) {
        float r = engine().pixelRatio();
        return {x * r, float(engine().screenHeight()) - y * r};
    }

    void PointerDown(float x, float y) {
        input().QueuePointerDown(Screen(x, y));
        Frame();
    }
    void PointerMove(float x, float y) {
        input().QueuePointerMove(Screen(x, y));
        Frame();
    }
    void PointerUp(float x, float y) {
        input().QueuePointerUp(Screen(x, y));
        Frame();
    }
    void Touch(int finger, rt::TouchPhase phase, float x, float y) {
        input().QueueTouch(finger, phase, Screen(x, y));
        Frame();
    }

    // The textures drawn in the last GUI pass, in issue order.
    std::vector<const rt::GuiCommand*> Textures() {
        std::vector<const rt::GuiCommand*> out;
        for (const auto& c : gui().commands())
            if (c.kind == rt::GuiCommandKind::Texture) out.push_back(&c);
        return out;
    }
    std::vector<const rt::GuiCommand*> Commands(rt::GuiCommandKind kind) {
        std::vector<const rt::GuiCommand*> out;
        for (const auto& c : gui().commands())
            if (c.kind == kind) out.push_back(&c);
        return out;
    }
};

}  // namespace gallery_test
