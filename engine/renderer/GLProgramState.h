// A shader program together with values for its user uniforms and vertex attributes, applied in one
// call before a draw. Every node that draws with one program shares one state (GLProgramStateCache).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"

namespace reef {

class Mat4;
class Vec4;

// The value a program state holds for one user uniform.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, const Uniform*)>;

    UniformValue() = default;
    UniformValue(const Uniform* uniform, GLProgram* program);

    // Sends the value through the program's cached setters, or runs the callback.
    void apply();

    void setCallback(const Callback& callback);
    void setInt(int value);
    void setFloat(float value);
    void setVec2(const float* value);
    void setVec3(const float* value);
    void setVec4(const float* value);
    void setMat4(const float* value);
    void setTexture(GLuint textureId, GLuint textureUnit);

    const Uniform* getUniform() const { return _uniform; }
    void setUniform(const Uniform* uniform) { _uniform = uniform; }

private:
    void dropCallback();

    const Uniform* _uniform = nullptr;
    GLProgram* _program = nullptr;
    bool _useCallback = false;
    union {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
    } _value = {};
    Callback _callback;
};

// The value a program state holds for one vertex attribute.
class VertexAttribValue {
public:
    using Callback = std::function<void(const VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(const VertexAttrib* attribute) : _attribute(attribute) {}

    // Points the attribute array (or runs the callback); nothing while disabled.
    void apply();

    void setCallback(const Callback& callback);
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);

    const VertexAttrib* getVertexAttrib() const { return _attribute; }
    void setVertexAttrib(const VertexAttrib* attribute) { _attribute = attribute; }
    bool isEnabled() const { return _enabled; }

private:
    const VertexAttrib* _attribute = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref {
public:
    // The shared state of the built-in program with that key; null when the key is not registered.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& programName);
    // The shared state of the program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);

    GLProgramState() = default;
    ~GLProgramState() override;

    // Retains the program and creates a zero value for each of its attributes and user uniforms.
    bool init(GLProgram* program);

    // Program, built-in uniforms for the model-view, attributes and uniform values.
    void apply(const Mat4& modelView);
    // Program and built-in uniforms only.
    void applyGLProgram(const Mat4& modelView);
    // Attribute values; enables exactly the flagged arrays first when asked.
    void applyAttributes(bool enableArrays = true);
    void applyUniforms();

    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);
    // A name the program does not have is ignored.
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);

    GLProgram* getGLProgram() const { return _program; }
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getUniformCount() const { return _uniforms.size(); }
    size_t getVertexAttribCount() const { return _attributes.size(); }

private:
    GLProgramState(const GLProgramState&) = delete;
    GLProgramState& operator=(const GLProgramState&) = delete;

    // Re-points the values at the program's current entries while the dirty flag is set.
    void refreshValues();

    bool _dirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    // Kept empty in this engine: no state binds textures of its own.
    std::unordered_map<std::string, int> _boundTextureUnits;
    // The unit the next bound texture would take; unused while no state binds textures of its own.
    [[maybe_unused]] int _textureUnitIndex = 1;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _program = nullptr;
};

}  // namespace reef
