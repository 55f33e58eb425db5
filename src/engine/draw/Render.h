#pragma once
// What the renderer draws of a scene object: a primitive shape or a picture, with a colour.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// A 3D shape at the object's transform (scaled by it), flat or simply lit.
class MeshRenderer : public Behaviour {
    RT_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    Color color = Color::White();
    bool lit = true;
    std::string texture;  // for quads: a picture drawn on it
};

// A picture in the world (the picture game's objects), facing the camera's -z, one unit per
// `pixelsPerUnit` pixels of the picture.
class SpriteRenderer : public Behaviour {
    RT_COMPONENT(SpriteRenderer)
public:
    std::string sprite;
    Color color = Color::White();
    Vec2 size = {1, 1};  // world units
    int sortingOrder = 0;
};

}  // namespace rt
