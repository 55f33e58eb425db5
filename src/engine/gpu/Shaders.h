#pragma once
// The GL device's programs: lit, instanced meshes, the batches of textured and coloured
// triangles that carry sprites, the UI, the GUI and text, and the sun's depth pass.
#include <string>

#include "engine/gpu/Gl.h"

namespace rt::gl {

// Vertex attribute locations, shared by the programs and the vertex arrays.
enum MeshAttribute : GLuint {
    kMeshPosition = 0,
    kMeshNormal = 1,
    kMeshColor = 2,
    kMeshUv = 3,
    kInstanceMvp = 4,     // four columns, 4 to 7
    kInstanceNormal = 8,  // three columns, 8 to 10
    kInstanceTint = 11,
};
enum BatchAttribute : GLuint { kBatchPosition = 0, kBatchUv = 1, kBatchColor = 2, kBatchSampler = 3 };

// The texture unit the mesh program reads the sun's shadow map from (past the batches' units
// and the one uploads use).
constexpr int kShadowUnit = kBatchUnits + 1;

struct MeshProgram {
    GLuint program = 0;
    GLint lit = -1, textured = -1, blended = -1, fogged = -1, shadowed = -1;
    GLint toLight = -1, lightColor = -1, intensity = -1, sky = -1, ground = -1;
    GLint fog = -1, fogRange = -1, clipToSun = -1, shadowTexel = -1;
};

struct ShadowProgram {
    GLuint program = 0;
    GLint clipToSun = -1;
};

struct BatchProgram {
    GLuint program = 0;
};

// Compiles and links each, for an ES context (GLSL ES 3.00, also WebGL 2) or a desktop core
// one (GLSL 3.30); false with the compiler's message in `error`.
bool BuildMeshProgram(const Api& gl, bool es, MeshProgram& out, std::string& error);
bool BuildBatchProgram(const Api& gl, bool es, BatchProgram& out, std::string& error);
bool BuildShadowProgram(const Api& gl, bool es, ShadowProgram& out, std::string& error);

}  // namespace rt::gl
