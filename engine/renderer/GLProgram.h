// One OpenGL ES program made of a vertex and a fragment shader: compiled with the engine's precision
// header and uniform block, linked with the engine's fixed attribute locations, with its active
// attributes and uniforms recorded and uniform writes filtered through a cache of the last bytes sent.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "renderer/GL.h"

namespace reef {

class Mat4;

// An active user uniform of a linked program.
struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// An active vertex attribute of a linked program.
struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    // Fixed vertex attribute locations, bound by name before every link.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Built-in uniforms, in the order of their location slots.
    enum {
        UNIFORM_AMBIENT_COLOR = 0,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Bits of the flag word saying which built-in uniforms the sources declare.
    enum : unsigned int {
        FLAG_TIME = 1u << 0,
        FLAG_NORMAL_MATRIX = 1u << 1,
        FLAG_MVP_MATRIX = 1u << 2,
        FLAG_MV_MATRIX = 1u << 3,
        FLAG_P_MATRIX = 1u << 4,
        FLAG_RANDOM = 1u << 5,
    };

    static const char* const ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX];
    static const char* const UNIFORM_NAMES[UNIFORM_MAX];
    // Put ahead of every stage's source.
    static const char* const VERTEX_PRECISION_HEADER;
    static const char* const FRAGMENT_PRECISION_HEADER;
    static const char* const ENGINE_UNIFORM_BLOCK;

    // Compiles, links and updates uniforms; null when a stage fails to compile.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);

    GLProgram();
    ~GLProgram() override;

    // Creates the program object and compiles and attaches each given stage (null skips a stage);
    // false as soon as a given stage fails to compile.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Binds the fixed attributes, links, records attributes and uniforms and deletes the shaders.
    // Always true: a program that fails to link (logged) simply has no active attributes or uniforms.
    bool link();
    // Looks up the built-in uniforms, recomputes the flags and points the samplers at units 0..3.
    void updateUniforms();
    void bindFixedAttribLocations();
    void bindAttribLocation(const std::string& name, GLuint index);

    const Uniform* getUniform(const std::string& name) const;
    const VertexAttrib* getVertexAttrib(const std::string& name) const;
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    GLint getUniformLocation(const std::string& name) const;
    GLint getUniformLocation(const char* name) const;
    GLint getBuiltInUniformLocation(int slot) const { return _builtInUniforms[slot]; }
    unsigned int getFlags() const { return _flags; }
    GLuint getProgram() const { return _program; }
    virtual std::string getDescription() const;

    // Makes the program current through the GL state cache.
    void use();

    // Uniform setters: each sends its value only when the bytes differ from those last sent to the
    // location. Location -1 does nothing.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count);

    // Built-in uniforms for one draw with the current model-view matrix of the frame's owner.
    void setUniformsForBuiltins();
    // Built-in uniforms for one draw with the given model-view; the program must be current.
    void setUniformsForBuiltinsWithMatrix(const Mat4& modelView);

    // True (and the bytes remembered) when the value differs from the last one sent to the location.
    bool storeUniformValue(GLint location, const void* data, size_t bytes);

    // Compiles one stage into *shader (its id is kept even when compilation fails).
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);

protected:
    void readActiveAttributes();
    void readActiveUniforms();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    unsigned int _flags = 0;
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, std::vector<unsigned char>> _uniformValueCache;
};

}  // namespace reef
