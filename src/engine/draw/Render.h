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

// A soft round shadow on the ground under the object, for things that stand or move on it
// (runners, vehicles, obstacles). It is looks only: nothing else reads it. The shadow lies flat
// at height `ground`, under the object's place, turned with it, `size` wide along the object's
// own x and long along its z; it shrinks and fades as the object rises above the height it
// stands at (`rest` above the ground) and is gone once the object sinks below the ground.
class BlobShadow : public Behaviour {
    RT_COMPONENT(BlobShadow)
public:
    Vec2 size = {1, 1};  // metres, along the object's x and z
    float ground = 0;    // world height of the ground under it
    float rest = 0;      // height of the object's origin above the ground when it stands on it
};

}  // namespace rt
