#pragma once
// Every picture of the hidden-object game: a decoy in the grid, a target copy to be found, or
// an icon in the top bar. It pops in after a short delay, plays its clips when asked by name,
// and, as a target copy, tells the controller when it is tapped and goes away.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

namespace picturegame {

class HOGhiddenObject : public rt::Script {
    RT_COMPONENT(HOGhiddenObject)
public:
    std::string objectName = "Object";   // in the find text for a single target
    std::string nameArticle = "An";      // before objectName
    std::string namePlural = "Objects";  // after the count of two or more targets
    float iconRotation = 0;              // turn about z, degrees, when shown as an icon
    bool isHidden = false;               // true on target copies: only they react to a tap
    float animationDelay = 0;            // internal: seconds invisible before the intro
    rt::AnimationClip animationIntro;
    rt::AnimationClip animationHint;
    rt::AnimationClip animationFind;  // its length is how long a found target stays
    rt::AnimationClip animationIcon;

    void Start() override;
    void OnTap() override;

    void ObjectIntro();
    void ObjectHint();
    void ObjectFind();
    void ObjectIcon();
    void SetIconRotation();

    rt::Routine Appear();
    rt::Routine Found();

private:
    bool found_ = false;  // a found target counts once, however often it is tapped
};

}  // namespace picturegame
