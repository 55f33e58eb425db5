/*
 * Holds the GLSL text for three programs (lit instanced meshes, the sun's depth pass and the
 * triangle batches) and turns it into linked GL programs. Each builder passes a vertex and a
 * fragment body to Link, which has Compile put the header for the context's language in front of
 * each. The builders then look up the uniform locations the caller needs later. Those whose
 * shaders sample textures also tie their samplers to fixed texture units, which leaves that
 * program current. A failure at any step comes back as false, with the driver's log in the
 * caller's error string and the program left at 0.
 */
#include "engine/gpu/Shaders.h"

namespace rt::gl {
namespace {

// Both languages take the same bodies; only the first line differs.
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// Desktop GLSL has default precisions, while ES gives floats in a fragment shader none, so only
// the ES header states them. The bodies must not carry a #version of their own, as it has to come
// before everything else.
constexpr const char* kCoreHeader = "#version 330 core\n";

// Colours are tint x vertex colour x (hemisphere ambient + diffuse) when lit, worked out per
// pixel from the interpolated world normal; the sun's share of the diffuse is what the shadow
// map lets through when there is one. The fragment clamps, multiplies the texture in and
// mixes in the fog by the view distance (the clip-space w, 1 / gl_FragCoord.w).
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aMvp;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
layout(location = 11) in vec4 aTint;
uniform mat4 uClipToSun;
out vec4 vColor;
out vec2 vUv;
out vec3 vNormal;
out vec4 vSun;
void main() {
    gl_Position = aMvp * vec4(aPosition, 1.0);
    vColor = aTint * aColor;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vUv = aUv;
    vSun = uClipToSun * gl_Position;
}
)";

// A zero normal stays zero instead of dividing by zero: it gets no diffuse and an even mix of sky
// and ground. Sunlight is asked for only where the surface faces the light. The discard comes
// before the fog, which changes colour but not alpha. With fog from 10 to 30, uFogRange is (10,
// 0.05), so a pixel at distance 20 gets (20 - 10) * 0.05 = 0.5, half fog.
constexpr const char* kMeshFragment = R"(
in vec4 vColor;
in vec2 vUv;
in vec3 vNormal;
in vec4 vSun;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uTextured;
uniform int uBlended;
uniform int uFogged;
uniform int uShadowed;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uIntensity;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFog;
uniform vec2 uFogRange;  // start, 1 / (end - start)
uniform float uShadowTexel;
out vec4 fragColor;
// The share of the sun reaching this pixel: four filtered taps of the shadow map, so edges are
// soft; outside the map, all of it.
float Sunlight() {
    if (uShadowed == 0) return 1.0;
    vec3 p = vSun.xyz / vSun.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float d = uShadowTexel * 0.75;
    float lit = texture(uShadowMap, vec3(p.x - d, p.y - d, p.z)) + texture(uShadowMap, vec3(p.x + d, p.y - d, p.z)) +
                texture(uShadowMap, vec3(p.x - d, p.y + d, p.z)) + texture(uShadowMap, vec3(p.x + d, p.y + d, p.z));
    return lit * 0.25;
}
void main() {
    vec4 c = vColor;
    if (uLit != 0) {
        float len = length(vNormal);
        vec3 n = len > 1e-12 ? vNormal / len : vec3(0.0);
        float facing = dot(n, uToLight);
        float diffuse = facing > 0.0 ? facing * uIntensity * Sunlight() : 0.0;
        vec3 ambient = mix(uGround, uSky, clamp(0.5 + 0.5 * n.y, 0.0, 1.0));
        c.rgb *= ambient + uLightColor * diffuse;
    }
    c = clamp(c, 0.0, 1.0);
    if (uTextured != 0) c *= texture(uTexture, vUv);
    // A fully transparent pixel is not drawn, and leaves the depth as it was.
    if (uBlended != 0 && c.a < 0.5 / 255.0) discard;
    if (uFogged != 0) c.rgb = mix(c.rgb, uFog, clamp((1.0 / gl_FragCoord.w - uFogRange.x) * uFogRange.y, 0.0, 1.0));
    fragColor = c;
}
)";

// The sun's depth pass: the meshes' clip positions carried into the sun's view.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aMvp;
uniform mat4 uClipToSun;
void main() {
    gl_Position = uClipToSun * (aMvp * vec4(aPosition, 1.0));
}
)";

// Depth is written without any help from the shader, so main stays empty, but an ES program does
// not link without a fragment shader.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Positions arrive in clip space already, so there is no matrix here. Integer outputs must be
// flat, which means one vertex decides the unit and mode for the whole triangle: its three
// vertices have to agree.
constexpr const char* kBatchVertex = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in uvec2 aSampler;
out vec4 vColor;
out vec2 vUv;
flat out uvec2 vSampler;
void main() {
    gl_Position = aPosition;
    vColor = aColor;
    vUv = aUv;
    vSampler = aSampler;
}
)";

// aSampler: the texture unit, then the mode (0 none, 1 bilinear, 2 nearest). Nearest samples
// are taken at the texel's centre through the same filtering sampler.
// Written out for kBatchUnits units: a shader may only index its samplers by constants.
std::string BatchFragment() {
    std::string uniforms, fetches;
    for (int unit = 0; unit < kBatchUnits; ++unit) {
        const std::string n = std::to_string(unit);
        uniforms += "uniform sampler2D uTex" + n + ";\n";
        // Builds "if (unit == 0u)", then "else if (unit == 1u)" and so on, and ends in a bare
        // else, so t is assigned on every path. That takes at least two units, since a lone else
        // would not compile.
        fetches += unit + 1 < kBatchUnits ? "        " + std::string(unit ? "else " : "") + "if (unit == " + n + "u) "
                                          : "        else ";
        fetches += "t = Fetch(uTex" + n + ", vUv, nearest);\n";
    }
    // Nearest mode on a picture 16 texels wide: u = 0.3 gives floor(4.8) + 0.5 = 4.5, then 4.5 /
    // 16 = 0.28125, the centre of texel 4, where bilinear filtering returns that texel alone. The
    // explicit level 0 needs no derivatives, which are undefined inside branches that differ
    // between neighbouring pixels.
    return R"(
in vec4 vColor;
in vec2 vUv;
flat in uvec2 vSampler;
)" + uniforms +
           R"(out vec4 fragColor;
vec4 Fetch(sampler2D s, vec2 uv, bool nearest) {
    if (nearest) {
        vec2 size = vec2(textureSize(s, 0));
        uv = (floor(uv * size) + 0.5) / size;
    }
    return textureLod(s, uv, 0.0);
}
void main() {
    vec4 c = vColor;
    if (vSampler.y != 0u) {
        bool nearest = vSampler.y == 2u;
        uint unit = vSampler.x;
        vec4 t;
)" + fetches +
           R"(        c *= t;
    }
    if (c.a < 0.5 / 255.0) discard;
    fragColor = c;
}
)";
}

// Returns a shader the caller must delete, or 0 with the reason in error and nothing left to free.
GLuint Compile(const Api& gl, GLenum kind, bool es, const char* body, std::string& error) {
    GLuint shader = gl.CreateShader(kind);
    const char* parts[2] = {es ? kEsHeader : kCoreHeader, body};
    // The null lengths tell GL that both strings end in a zero.
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that it is a valid string even if the driver writes nothing; a longer log is
        // cut to 1023 characters.
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The caller owns the program returned; on 0, everything created on the way has been deleted.
GLuint Link(const Api& gl, bool es, const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(gl, GL_VERTEX_SHADER, es, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, es, fragment, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // Deleting an attached shader only marks it: it lives until the program goes, so no handles
    // need keeping.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

bool BuildMeshProgram(const Api& gl, bool es, MeshProgram& out, std::string& error) {
    out.program = Link(gl, es, kMeshVertex, kMeshFragment, error);
    if (!out.program) return false;
    // A name the linked program does not use gives -1, which GL ignores when the uniform is set,
    // so a misspelt name fails silently.
    auto at = [&](const char* name) { return gl.GetUniformLocation(out.program, name); };
    out.lit = at("uLit");
    out.textured = at("uTextured");
    out.blended = at("uBlended");
    out.fogged = at("uFogged");
    out.shadowed = at("uShadowed");
    out.toLight = at("uToLight");
    out.lightColor = at("uLightColor");
    out.intensity = at("uIntensity");
    out.sky = at("uSky");
    out.ground = at("uGround");
    out.fog = at("uFog");
    out.fogRange = at("uFogRange");
    out.clipToSun = at("uClipToSun");
    out.shadowTexel = at("uShadowTexel");
    // Uniform1i writes to the current program, so this has to come first.
    gl.UseProgram(out.program);
    gl.Uniform1i(at("uTexture"), 0);
    // The two samplers differ in type and both start at unit 0; GL refuses to draw while different
    // sampler types share a unit.
    gl.Uniform1i(at("uShadowMap"), kShadowUnit);
    return true;
}

// Attributes 0 and 4 match the mesh program's, so vertex arrays laid out for meshes fit this one
// too. It has no samplers to set and does not change the current program.
bool BuildShadowProgram(const Api& gl, bool es, ShadowProgram& out, std::string& error) {
    out.program = Link(gl, es, kShadowVertex, kShadowFragment, error);
    if (!out.program) return false;
    out.clipToSun = gl.GetUniformLocation(out.program, "uClipToSun");
    return true;
}

bool BuildBatchProgram(const Api& gl, bool es, BatchProgram& out, std::string& error) {
    // The generated text is a temporary that lives until Link returns, long enough because GL
    // copies the source.
    out.program = Link(gl, es, kBatchVertex, BatchFragment().c_str(), error);
    if (!out.program) return false;
    gl.UseProgram(out.program);
    // Sampler uTexN reads unit N, so the unit number stored in a vertex picks the texture bound
    // there.
    for (int unit = 0; unit < kBatchUnits; ++unit)
        gl.Uniform1i(gl.GetUniformLocation(out.program, ("uTex" + std::to_string(unit)).c_str()), unit);
    return true;
}

}  // namespace rt::gl
