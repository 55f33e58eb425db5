/*
 * Holds the stateless helpers the game's scripts share for numbers, labels, pictures and clips.
 * Label and Picture look their components up once and keep plain pointers, so they must not
 * outlive the objects they came from. A missing part is skipped, which lets callers use a label or
 * picture without checking it first.
 */
#include "picturegame/PictureHelpers.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Object.h"
#include "engine/draw/Render.h"
#include "engine/ui/Ui.h"

namespace picturegame {

float RoundHalfEven(float v) {
    // The default floating-point rounding mode is to nearest, ties to even.
    return std::nearbyint(v);
}

void FormatClock(float seconds, char* out, size_t size) {
    // Halves go away from zero here, unlike in RoundHalfEven: 2.5 gives 3, shown as "03". The
    // width is only a minimum, so 125 stays "125".
    long whole = std::lround(seconds);
    std::snprintf(out, size, "%02ld", whole);
}

std::string ClockText(float seconds) {
    char buf[24];
    FormatClock(seconds, buf, sizeof buf);
    return buf;
}

std::string PlainReal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

void SetRotationZ(rt::SceneObject* o, float degrees) {
    // The angles are read first so that x and y go back unchanged.
    rt::Vec3 e = o->localEulerAngles();
    e.z = degrees;
    o->SetLocalEulerAngles(e);
}

bool PlayClip(rt::SceneObject* o, const rt::AnimationClip& clip) {
    if (!o || clip.name.empty()) return false;
    auto* player = o->GetComponent<rt::Animation>();
    if (!player) return false;
    player->Play(clip.name);
    return true;
}

Label Label::At(const rt::SceneObject* root, std::string_view path) {
    Label l;
    rt::SceneObject* o = root ? root->FindChild(path) : nullptr;
    if (!o) return l;
    l.text = o->GetComponent<rt::Text>();
    // The shadow is looked up even when the object itself has no text.
    if (rt::SceneObject* s = o->FindChild("Shadow")) l.shadow = s->GetComponent<rt::Text>();
    return l;
}

void Label::Set(std::string_view value) const {
    if (shadow) shadow->text.assign(value);
    if (text) text->text.assign(value);
}

Picture Picture::Of(const rt::SceneObject* o) {
    Picture p;
    if (!o) return p;
    p.image = o->GetComponent<rt::Image>();
    p.sprite = o->GetComponent<rt::SpriteRenderer>();
    return p;
}

rt::Color Picture::color() const {
    // The image's colour wins if an object carries both kinds, while the setters below write to
    // both.
    if (image) return image->color;
    if (sprite) return sprite->color;
    return rt::Color::White();
}

void Picture::SetColor(rt::Color c) const {
    if (image) image->color = c;
    if (sprite) sprite->color = c;
}

void Picture::SetSprite(const std::string& name) const {
    if (image) image->sprite = name;
    if (sprite) sprite->sprite = name;
}

}  // namespace picturegame
