/*
 * Turns one list of GL functions into a table of pointers, and puts a cache of the current state
 * in front of that table. The list is expanded once for the members of Api and once in Load, so a
 * function is added in a single place. GlState borrows an Api by reference and calls through it,
 * so the table must outlive it and be loaded before the first GL call. State that the cache tracks
 * has to be set through GlState: a direct call on the table would leave the cache believing in a
 * binding that is gone.
 */
#pragma once
// The OpenGL ES 3.0 functions the GL device calls, loaded through the context's own look-up
// (SDL_GL_GetProcAddress in the window, eglGetProcAddress headless; emscripten answers the
// same look-up for WebGL 2 when linked with -sGL_ENABLE_GET_PROC_ADDRESS), so the engine links
// no GL library and one table serves an ES 3.0 context, a desktop 3.3 core one and WebGL 2.
// Only calls that all three have are listed.
//
// GlState keeps the bindings and switches last set, so that setting one again costs nothing,
// and counts the real changes and the draw calls of a frame.
#include <GLES3/gl3.h>

#include <string>

#include "engine/draw/FrameList.h"

namespace rt::gl {

// X takes the pointer type and the function's name without its gl prefix. The entry for Clear
// gives a member Clear of type PFNGLCLEARPROC and a look-up of "glClear", so the name must be
// spelled exactly as in GL. A line followed by another entry ends in a backslash, so adding one at
// the end means adding a backslash to the line before it. A function listed here becomes required:
// Load fails where the look-up does not find it.
#define RT_GL_FUNCTIONS(X)                                                                                             \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                     \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                     \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                               \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                                         \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                   \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                   \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                             \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                                           \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLFINISHPROC, Finish)                                                                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                     \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                                               \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                                           \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                                 \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                                         \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                   \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                               \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                                                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLVIEWPORTPROC, Viewport)

// The pointers start as null and stay so until Load reaches them, which lets a caller test one
// before use. Load fills them one by one, so a failed load can leave some set and others null.
struct Api {
#define RT_GL_MEMBER(type, name) type name = nullptr;
    RT_GL_FUNCTIONS(RT_GL_MEMBER)
#undef RT_GL_MEMBER

    using Lookup = void* (*)(const char* name);
    // Fills every entry through `lookup`; false with the first missing name in `error`.
    bool Load(Lookup lookup, std::string& error);
};

// Texture units the 2D batches sample from, each with its own sampler uniform.
constexpr int kBatchUnits = FrameList::kBatchUnits;

// Remembers the program, the vertex array, the texture and sampler of each unit and four switches,
// and compares requests with them. After a bound object is deleted, Reset is needed: GL may give
// the same name to a new object, and the cache would then skip a binding that has to be made.
// Buffer and framebuffer bindings and uniforms are not tracked, so callers set those straight on
// the table.
class GlState {
public:
    // Stores the reference and calls no GL, so it can be built around a table that is still empty.
    explicit GlState(const Api& gl) : gl_(gl) {}

    // Forgets what was set, for a context that someone else may have used.
    void Reset();
    // Uniform calls act on the current program, so this comes before them even if the program is
    // probably set already; a repeat costs one comparison.
    void UseProgram(GLuint program);
    // The element buffer binding and the attribute pointers are part of the vertex array, so bind
    // it before changing either.
    void BindVertexArray(GLuint vao);
    // `unit` counts from 0 and must be below kUnits, as it indexes the arrays unchecked. The unit
    // is made active only when the texture really changes.
    void BindTexture(int unit, GLuint texture);
    // The same, leaving `unit` the active one, for calls that act on the active unit's texture
    // (uploads, parameters): BindTexture alone may leave another unit active.
    void SelectTexture(int unit, GLuint texture);
    // A sampler bound to a unit overrides the filter and wrap set on the texture there, and it
    // stays when the texture is changed. `unit` has the same range as in BindTexture.
    void BindSampler(int unit, GLuint sampler);
    void SetCapability(GLenum capability, bool on);  // GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE
    // The mask covers depth clears as well as draws; with the depth test off, draws write no depth
    // whatever it says.
    void SetDepthWrite(bool on);
    // Counts a change made around the cache (vertex pointers moved to a group's instances).
    void CountChange() { ++changes_; }
    // Called by hand beside a draw call, since draws go straight through the table and are not
    // seen here.
    void CountDraw() { ++draws_; }

    int draws() const { return draws_; }
    // Counts the changes let through, not the requests: setting program 5 twice in a row adds 1 at
    // most.
    int changes() const { return changes_; }
    // Clears the counters alone and keeps the cached state, so a binding left from the last frame
    // still saves a call in the next.
    void ResetCounts() { draws_ = changes_ = 0; }

private:
    // The batches take units 0 to kBatchUnits - 1, which leaves the last two indexes for the
    // others; with 8 batch units the arrays would hold 10 entries.
    static constexpr int kUnits = kBatchUnits + 2;  // the batches', uploads' and the shadow map's
    const Api& gl_;
    // 0 is GL's own name for nothing bound, and Reset really binds it for these two, so cache and
    // context agree from then on.
    GLuint program_ = 0, vao_ = 0;
    // Indexed by unit, with one texture target per unit: BindTexture uses GL_TEXTURE_2D alone, so
    // a cube or 3D texture could not share these entries.
    GLuint textures_[kUnits] = {}, samplers_[kUnits] = {};
    // -1 matches no unit, so the first texture bound after Reset also selects its unit.
    int activeUnit_ = -1;
    int blend_ = -1, depthTest_ = -1, cull_ = -1, depthWrite_ = -1;  // -1: unknown
    int draws_ = 0, changes_ = 0;
};

}  // namespace rt::gl
