/*
 * Resolves the GL entry points by name and puts a compare-then-call filter in front of the state
 * setters. Load has to succeed before a GlState method that calls GL, since GlState works through
 * the same table of pointers. A setter compares the request with its remembered value, stores the
 * new one, calls GL and adds to the change count.
 */
#include "engine/gpu/Gl.h"

namespace rt::gl {

// Entries are resolved in list order and the first null ends the load, so the table is then filled
// only up to that name.
bool Api::Load(Lookup lookup, std::string& error) {
// NOLINTBEGIN(bugprone-macro-parentheses): `type` names a type, `name` a member
#define RT_GL_LOAD(type, name)                                                                                         \
    name = reinterpret_cast<type>(lookup("gl" #name));                                                                 \
    if (!name) {                                                                                                       \
        error = "the GL function gl" #name " is missing";                                                              \
        return false;                                                                                                  \
    }
    RT_GL_FUNCTIONS(RT_GL_LOAD)
#undef RT_GL_LOAD
    // NOLINTEND(bugprone-macro-parentheses)
    return true;
}

// Names go to 0, so the next nonzero one differs and reaches GL; the switches go to -1, which
// matches neither 0 nor 1. Needs a loaded table.
void GlState::Reset() {
    program_ = vao_ = 0;
    for (int i = 0; i < kUnits; ++i) textures_[i] = samplers_[i] = 0;
    activeUnit_ = -1;
    blend_ = depthTest_ = cull_ = depthWrite_ = -1;
    gl_.UseProgram(0);
    gl_.BindVertexArray(0);
}

void GlState::UseProgram(GLuint program) {
    if (program == program_) return;
    program_ = program;
    gl_.UseProgram(program);
    ++changes_;
}

void GlState::BindVertexArray(GLuint vao) {
    if (vao == vao_) return;
    vao_ = vao;
    gl_.BindVertexArray(vao);
    ++changes_;
}

void GlState::BindTexture(int unit, GLuint texture) {
    if (textures_[unit] == texture) return;
    textures_[unit] = texture;
    if (activeUnit_ != unit) {
        activeUnit_ = unit;
        gl_.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    }
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    ++changes_;
}

void GlState::SelectTexture(int unit, GLuint texture) {
    BindTexture(unit, texture);
    if (activeUnit_ != unit) {
        activeUnit_ = unit;
        gl_.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    }
}

void GlState::BindSampler(int unit, GLuint sampler) {
    if (samplers_[unit] == sampler) return;
    samplers_[unit] = sampler;
    gl_.BindSampler(GLuint(unit), sampler);
    ++changes_;
}

void GlState::SetCapability(GLenum capability, bool on) {
    // Whatever is neither blending nor the depth test is taken for culling, so a fourth capability
    // needs a field of its own.
    int& known = capability == GL_BLEND ? blend_ : capability == GL_DEPTH_TEST ? depthTest_ : cull_;
    if (known == int(on)) return;
    known = int(on);
    if (on)
        gl_.Enable(capability);
    else
        gl_.Disable(capability);
    ++changes_;
}

void GlState::SetDepthWrite(bool on) {
    if (depthWrite_ == int(on)) return;
    depthWrite_ = int(on);
    gl_.DepthMask(on ? GL_TRUE : GL_FALSE);
    ++changes_;
}

}  // namespace rt::gl
