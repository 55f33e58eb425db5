#pragma once
// A caption for a one-axis gallery: writes the position of the picture its control rests on
// ("Picture 2 of 6") into a UI text, whenever that changes. Works with the control of either
// script set.
#include <string>

#include "gallery/SwipeControlCore.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"

namespace gallery {

class GalleryCaption : public rt::Script {
    RT_COMPONENT(GalleryCaption)
public:
    // The object whose swipe control is followed; unset: this object.
    rt::SceneObject* swipeCtrl = nullptr;
    // The object whose text is written; unset: this object.
    rt::SceneObject* label = nullptr;
    // "{n}" becomes the picture's number (from 1), "{count}" the number of pictures.
    std::string format = "Picture {n} of {count}";

    void Start() override;
    void Update() override;

    // The caption for resting value `value` of a control whose highest value is `maxValue`;
    // the value is clamped to the row.
    static std::string Caption(const std::string& format, int value, int maxValue);

private:
    void Refresh();

    SwipeControlCore* control_ = nullptr;
    rt::Text* text_ = nullptr;
    int shownValue_ = -1, shownMax_ = -1;
};

}  // namespace gallery
