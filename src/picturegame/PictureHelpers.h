#pragma once
// Small pieces the picture game's scripts share: its number formats, labels with a shadow,
// pictures that are either UI images or world sprites, clips played by name and the z turn.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/anim/Animation.h"
#include "engine/base/Math.h"

namespace rt {
class Image;
class SceneObject;
class SpriteRenderer;
class Text;
}  // namespace rt

namespace picturegame {

// Nearest whole number; an exact half goes to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
float RoundHalfEven(float v);

// Clock readout: the nearest whole second, halves away from zero, at least two digits
// (29.6 -> "30", 4.2 -> "04", 0 -> "00"). Writes into `out` without allocating.
void FormatClock(float seconds, char* out, size_t size);
std::string ClockText(float seconds);

// A float in general form with up to seven significant digits (5 -> "5", 2.5 -> "2.5").
std::string PlainReal(float v);

// Keeps the object's turn about x and y and sets its turn about z (degrees).
void SetRotationZ(rt::SceneObject* o, float degrees);

// Plays `clip` by name on the object's animation player. True when the object has a player
// and the clip is assigned (whether or not the player holds a clip of that name).
bool PlayClip(rt::SceneObject* o, const rt::AnimationClip& clip);

// A text label and the "Shadow" label below it; the shadow always gets the text first.
struct Label {
    rt::Text* text = nullptr;
    rt::Text* shadow = nullptr;
    // The label at `path` below `root` (nothing when either is missing).
    static Label At(const rt::SceneObject* root, std::string_view path);
    void Set(std::string_view value) const;
};

// The picture an object shows: a UI image or a world sprite, whichever it carries.
struct Picture {
    rt::Image* image = nullptr;
    rt::SpriteRenderer* sprite = nullptr;
    static Picture Of(const rt::SceneObject* o);
    bool valid() const { return image || sprite; }
    rt::Color color() const;
    void SetColor(rt::Color c) const;
    void SetSprite(const std::string& name) const;
};

}  // namespace picturegame
