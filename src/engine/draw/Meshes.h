#pragma once
// Triangle meshes and the builders of the primitive shapes.
//
// Front faces wind clockwise as seen from outside, so for a triangle (a, b, c) the vector
// Cross(b - a, c - a) points out of the surface. UVs have their origin at the picture's bottom
// left, v growing upward.
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/draw/Handles.h"

namespace rt {

// An axis-aligned box, min to max corner.
struct Box3 {
    Vec3 min, max;
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position, or empty (then the mesh is drawn unlit)
    std::vector<Color> colors;      // one per position, or empty (white)
    std::vector<Vec2> uvs;          // one per position, or empty
    std::vector<uint32_t> indices;  // three per triangle
    // The mesh's name for a device (see ResourceId). A device sends the mesh again when its
    // vertex or index count changes; other changes to a mesh it has are not noticed.
    ResourceId id;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    // The smallest box holding every position (all zero for an empty mesh).
    Box3 BoundingBox() const;

    // The primitive shapes, centred on the origin with y up.
    static Mesh Box(Vec3 size = Vec3::One());
    // `segments` slices around the vertical axis and half as many stacks.
    static Mesh Sphere(float radius = 0.5f, int segments = 24);
    // `height` is the total height, caps included.
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16);
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // A flat floor in the x-z plane, facing up.
    static Mesh Plane(float width = 10.0f, float depth = 10.0f);
    // A rectangle in the x-y plane facing -z, toward a camera that looks down +z.
    static Mesh Quad(float width = 1.0f, float height = 1.0f);
    // A soft round shadow: a unit-wide disc in the x-z plane facing up, black, opaque at its
    // centre and fading to clear at its rim (vertex colours, no normals), drawn both-sided.
    static Mesh Blob(int segments = 16);
};

}  // namespace rt
