#pragma once
// The main set's column gallery on the y axis of a two-axis control; it starts with five empty
// image entries and its debug overlay shows no edge boxes.
#include "gallery/ImageDisplayXYCore.h"
#include "gallery/SwipeControlXY.h"

namespace gallery {

class ImageDisplayXYVertical : public ImageDisplayXYCore {
    RT_COMPONENT(ImageDisplayXYVertical)
public:
    SwipeControlXY* swipeCtrl = nullptr;

    ImageDisplayXYVertical();
    void Awake() override;
};

}  // namespace gallery
