#pragma once
// One picture drawn behind the other GUI: a square as high as the screen, centred on it.
#include <string>

#include "engine/ui/Gui.h"
#include "engine/core/Registry.h"

namespace gallery2 {

class ExampleDisplayBackgroundImg : public rt::Script {
    RT_COMPONENT(ExampleDisplayBackgroundImg)
public:
    std::string img;  // picture name

    void Awake() override;
    void OnGUI() override;

private:
    rt::Gui* gui_ = nullptr;
};

}  // namespace gallery2
