/*
 * Holds the values a program's user uniforms and vertex attributes should have and sends them
 * before a draw. init retains the program and builds one UniformValue per user uniform, keyed by
 * location with a separate name-to-location map, and one VertexAttribValue per attribute, keyed by
 * name; each value points into the program's own maps. The apply and lookup methods first call
 * refreshValues, which, while the dirty flag is set, re-points those values and rebuilds the
 * attribute flag word. Uniform values reach GL only through GLProgram's byte-comparing setters, so
 * an unchanged value costs no GL call.
 */
#include "renderer/GLProgramState.h"

#include <cstring>

#include "base/Macros.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace reef {

namespace {
constexpr float kMaxLoadFactor = 1.0f;
}  // namespace

// ---- UniformValue -------------------------------------------------------------------------------

UniformValue::UniformValue(const Uniform* uniform, GLProgram* program) : _uniform(uniform), _program(program) {}

void UniformValue::apply()
{
    if (!_uniform || !_program) {
        return;
    }
    // A callback replaces the stored value. An empty callback still marks the value as
    // callback-driven, so nothing is sent.
    if (_useCallback) {
        if (_callback) {
            _callback(_program, _uniform);
        }
        return;
    }
    const GLint location = _uniform->location;
    // The uniform's GL type picks which union member is read, whichever setter wrote it last. A
    // type with no case below, such as GL_FLOAT_MAT3, is sent nothing.
    switch (_uniform->type) {
    case GL_INT:
        _program->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _program->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _program->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _program->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                           _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _program->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    // Sets the sampler to the unit number, then binds the texture on that unit through the state
    // cache. For example, unit 2 with texture 7 sends 2, makes GL_TEXTURE2 active and binds 7.
    case GL_SAMPLER_2D:
        _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTextureOnUnit(_value.tex.textureUnit, _value.tex.textureId);
        break;
    default:
        break;
    }
}

void UniformValue::dropCallback()
{
    _callback = nullptr;
    _useCallback = false;
}

void UniformValue::setCallback(const Callback& callback)
{
    _callback = callback;
    _useCallback = true;
}

// Every typed setter drops the callback so that apply sends the stored value. All setters write
// the same union, so setFloat on a vec4 uniform changes only v4Value[0].
void UniformValue::setInt(int value)
{
    dropCallback();
    _value.intValue = value;
}

void UniformValue::setFloat(float value)
{
    dropCallback();
    _value.floatValue = value;
}

void UniformValue::setVec2(const float* value)
{
    dropCallback();
    std::memcpy(_value.v2Value, value, sizeof(_value.v2Value));
}

void UniformValue::setVec3(const float* value)
{
    dropCallback();
    std::memcpy(_value.v3Value, value, sizeof(_value.v3Value));
}

void UniformValue::setVec4(const float* value)
{
    dropCallback();
    std::memcpy(_value.v4Value, value, sizeof(_value.v4Value));
}

void UniformValue::setMat4(const float* value)
{
    dropCallback();
    std::memcpy(_value.matrixValue, value, sizeof(_value.matrixValue));
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    dropCallback();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
}

// ---- VertexAttribValue --------------------------------------------------------------------------

void VertexAttribValue::apply()
{
    // A value that never got a pointer or callback stays disabled and binds nothing.
    if (!_enabled || !_attribute) {
        return;
    }
    if (_useCallback) {
        if (_callback) {
            _callback(_attribute);
        }
        return;
    }
    glVertexAttribPointer(_attribute->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
                          _pointer.pointer);
}

void VertexAttribValue::setCallback(const Callback& callback)
{
    _callback = callback;
    _useCallback = true;
    // The callback takes the place of glVertexAttribPointer and also counts as an enabled
    // attribute.
    _enabled = true;
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const GLvoid* pointer)
{
    _callback = nullptr;
    _useCallback = false;
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    _enabled = true;
}

// ---- GLProgramState -----------------------------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& programName)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    // An unknown key returns null without creating any state.
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    // The cache keys states by program pointer, so every caller with this program gets the same
    // state.
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState::~GLProgramState()
{
    REEF_SAFE_RELEASE(_program);
}

bool GLProgramState::init(GLProgram* program)
{
    _uniformsByName.max_load_factor(kMaxLoadFactor);
    _uniforms.max_load_factor(kMaxLoadFactor);
    _attributes.max_load_factor(kMaxLoadFactor);
    _boundTextureUnits.max_load_factor(kMaxLoadFactor);

    // The retain keeps the program, and so the Uniform and VertexAttrib entries the values point
    // into, alive until the destructor's release.
    _program = program;
    _program->retain();
    for (const auto& entry : _program->getVertexAttribs()) {
        _attributes[entry.first] = VertexAttribValue(&entry.second);
    }
    for (const auto& entry : _program->getUniforms()) {
        _uniforms[entry.second.location] = UniformValue(&entry.second, _program);
        _uniformsByName[entry.first] = entry.second.location;
    }
    return true;
}

void GLProgramState::refreshValues()
{
    if (!_dirty) {
        return;
    }
    // Looks each name up again in the program and re-points the stored value at the entry found
    // there; a name the program no longer has gets null.
    for (const auto& entry : _uniformsByName) {
        _uniforms[entry.second].setUniform(_program->getUniform(entry.first));
    }
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        entry.second.setVertexAttrib(_program->getVertexAttrib(entry.first));
        if (entry.second.isEnabled() && entry.second.getVertexAttrib()) {
            // Each enabled attribute sets the bit of its location. For example, position at 0 and
            // tex coord at 2 give 0b101 = 5.
            _vertexAttribsFlags |= 1u << entry.second.getVertexAttrib()->index;
        }
    }
    _dirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    // The program is made current first because the built-in and uniform setters act on the
    // current program.
    applyGLProgram(modelView);
    applyAttributes();
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    refreshValues();
    _program->use();
    _program->setUniformsForBuiltinsWithMatrix(modelView);
}

void GLProgramState::applyAttributes(bool enableArrays)
{
    refreshValues();
    // With no enabled attribute it returns before touching the enable state, so arrays enabled by
    // an earlier draw stay enabled.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    // A caller passing false must already have enabled the matching arrays.
    if (enableArrays) {
        GL::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms()
{
    refreshValues();
    for (auto& entry : _uniforms) {
        entry.second.apply();
    }
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    refreshValues();
    auto it = _uniformsByName.find(name);
    // The location came from the same init, so operator[] finds an existing value here.
    return it == _uniformsByName.end() ? nullptr : &_uniforms[it->second];
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name)
{
    refreshValues();
    auto it = _attributes.find(name);
    return it == _attributes.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        // Copies the vector in x, y, z, w order, the layout setVec4 expects.
        const float floats[4] = {value.x, value.y, value.z, value.w};
        uniform->setVec4(floats);
    }
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setCallback(callback);
    }
}

}  // namespace reef
