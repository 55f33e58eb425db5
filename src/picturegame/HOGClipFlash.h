#pragma once
// Makes a picture's clips visible: the animation player only times its clips, so this shows
// them on the picture's opacity. The picture fades in during the intro clip, blinks during the
// hint clip and fades out during the find clip; otherwise it is fully opaque.
#include <string>

#include "picturegame/PictureHelpers.h"
#include "engine/core/Registry.h"

namespace rt {
class Animation;
}

namespace picturegame {

class HOGClipFlash : public rt::Script {
    RT_COMPONENT(HOGClipFlash)
public:
    std::string introClip = "Intro";
    std::string hintClip = "Hint";
    std::string findClip = "Find";
    float blinksPerSecond = 4;  // hint blinks
    float blinkAlpha = 0.15f;   // opacity at the bottom of a blink

    void Awake() override;
    void Update() override;

private:
    rt::Animation* player_ = nullptr;
    Picture picture_;
};

}  // namespace picturegame
