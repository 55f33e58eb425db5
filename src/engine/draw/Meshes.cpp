#include "engine/draw/Meshes.h"

#include <iterator>

namespace rt {
namespace {

constexpr int kMinSegments = 3;

// One flat rectangle: `right` and `up` are half extents as seen from outside, and
// Cross(up, right) points out of the face.
void AddFace(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up) {
    Vec3 normal = Cross(up, right).Normalized();
    uint32_t first = uint32_t(mesh.positions.size());
    const Vec3 corners[4] = {centre - right - up, centre - right + up, centre + right + up, centre + right - up};
    const Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(uvs[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
}

// A point of the outline that Lathe turns around the y axis.
struct ProfilePoint {
    float radius = 0, y = 0;
    float normalRadial = 0, normalY = 0;  // the surface normal in the (radial, y) plane
    float v = 0;
};

// Turns an outline, listed from top to bottom, around the y axis. Two successive points at
// the same place only change the normal (a sharp rim) and make no triangles between them.
Mesh Lathe(const std::vector<ProfilePoint>& profile, int segments) {
    Mesh mesh;
    int ringSize = segments + 1;  // the seam vertex is repeated for its own u
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            float u = float(j) / float(segments);
            float angle = u * 2.0f * kPi;
            float s = std::sin(angle), c = std::cos(angle);
            mesh.positions.push_back({p.radius * s, p.y, p.radius * c});
            mesh.normals.push_back(Vec3{p.normalRadial * s, p.normalY, p.normalRadial * c}.Normalized());
            mesh.uvs.push_back({u, p.v});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const ProfilePoint& upper = profile[i];
        const ProfilePoint& lower = profile[i + 1];
        if (upper.radius == lower.radius && upper.y == lower.y) continue;
        for (int j = 0; j < segments; ++j) {
            uint32_t a = uint32_t(i * size_t(ringSize) + size_t(j)), b = a + 1;
            uint32_t d = a + uint32_t(ringSize), c = d + 1;
            if (upper.radius > 0) mesh.indices.insert(mesh.indices.end(), {a, c, b});
            if (lower.radius > 0) mesh.indices.insert(mesh.indices.end(), {a, d, c});
        }
    }
    return mesh;
}

// Points of a circular arc of `radius` centred at height `centreY`, from angle `from` to `to`
// (0 at the top, pi at the bottom). v runs from 0 at `bottomY` to 1 at `bottomY + totalHeight`.
void AddArc(std::vector<ProfilePoint>& profile, float radius, float centreY, float from, float to, int steps,
            float bottomY, float totalHeight) {
    constexpr float kPoleEpsilon = 1e-6f;
    for (int k = 0; k <= steps; ++k) {
        float theta = from + (to - from) * float(k) / float(steps);
        float s = std::sin(theta), c = std::cos(theta);
        if (s < kPoleEpsilon) s = 0;  // the poles sit exactly on the axis
        float y = centreY + radius * c;
        profile.push_back({radius * s, y, s, c, (y - bottomY) / totalHeight});
    }
}

}  // namespace

Mesh Mesh::Box(Vec3 size) {
    Mesh mesh;
    Vec3 h = size * 0.5f;
    AddFace(mesh, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0});   // front, facing -z
    AddFace(mesh, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0});   // back
    AddFace(mesh, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});    // right
    AddFace(mesh, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});  // left
    AddFace(mesh, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});    // top
    AddFace(mesh, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});  // bottom
    return mesh;
}

Mesh Mesh::Sphere(float radius, int segments) {
    segments = std::max(segments, kMinSegments);
    int stacks = std::max(segments / 2, 2);
    std::vector<ProfilePoint> profile;
    AddArc(profile, radius, 0.0f, 0.0f, kPi, stacks, -radius, 2.0f * radius);
    return Lathe(profile, segments);
}

Mesh Mesh::Capsule(float radius, float height, int segments) {
    segments = std::max(segments, kMinSegments);
    int capStacks = std::max(segments / 4, 2);
    height = std::max(height, 2.0f * radius);
    float centreOffset = height * 0.5f - radius;
    std::vector<ProfilePoint> profile;
    AddArc(profile, radius, centreOffset, 0.0f, kPi * 0.5f, capStacks, -height * 0.5f, height);
    AddArc(profile, radius, -centreOffset, kPi * 0.5f, kPi, capStacks, -height * 0.5f, height);
    return Lathe(profile, segments);
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, kMinSegments);
    float top = height * 0.5f, bottom = -top;
    std::vector<ProfilePoint> profile = {
        {0, top, 0, 1, 1},          {radius, top, 0, 1, 1},     // top cap
        {radius, top, 1, 0, 1},     {radius, bottom, 1, 0, 0},  // side
        {radius, bottom, 0, -1, 0}, {0, bottom, 0, -1, 0},      // bottom cap
    };
    return Lathe(profile, segments);
}

Mesh Mesh::Plane(float width, float depth) {
    Mesh mesh;
    AddFace(mesh, Vec3::Zero(), {width * 0.5f, 0, 0}, {0, 0, depth * 0.5f});
    return mesh;
}

Mesh Mesh::Quad(float width, float height) {
    Mesh mesh;
    AddFace(mesh, Vec3::Zero(), {width * 0.5f, 0, 0}, {0, height * 0.5f, 0});
    return mesh;
}

Mesh Mesh::Blob(int segments) {
    segments = std::max(segments, kMinSegments);
    // Rings out from the centre: radius (of 0.5) and opacity, a soft fall-off toward the rim.
    constexpr float kRings[][2] = {{0.0f, 1.0f}, {0.25f, 0.85f}, {0.4f, 0.45f}, {0.5f, 0.0f}};
    constexpr int kRingCount = int(std::size(kRings));
    Mesh mesh;
    mesh.positions.push_back(Vec3::Zero());
    mesh.colors.push_back({0, 0, 0, kRings[0][1]});
    for (int ring = 1; ring < kRingCount; ++ring)
        for (int i = 0; i < segments; ++i) {
            const float angle = 2.0f * kPi * float(i) / float(segments), r = kRings[ring][0];
            mesh.positions.push_back({r * std::cos(angle), 0, r * std::sin(angle)});
            mesh.colors.push_back({0, 0, 0, kRings[ring][1]});
        }
    auto at = [&](int ring, int i) { return uint32_t(1 + (ring - 1) * segments + (i % segments)); };
    for (int i = 0; i < segments; ++i) {
        mesh.indices.insert(mesh.indices.end(), {0, at(1, i + 1), at(1, i)});
        for (int ring = 1; ring + 1 < kRingCount; ++ring)
            mesh.indices.insert(mesh.indices.end(), {at(ring, i), at(ring, i + 1), at(ring + 1, i + 1), at(ring, i),
                                                     at(ring + 1, i + 1), at(ring + 1, i)});
    }
    return mesh;
}

Box3 Mesh::BoundingBox() const {
    if (positions.empty()) return {};
    Box3 box{positions[0], positions[0]};
    for (Vec3 p : positions) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

}  // namespace rt
