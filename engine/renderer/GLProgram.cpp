/*
 * Builds a GL program from vertex and fragment sources, putting a precision header and the engine
 * uniform block in front of each. createWithByteArrays runs init, then link, then updateUniforms.
 * Linking binds the fixed attribute locations, records the active attributes and the non-engine
 * uniforms by name, and deletes the shaders. updateUniforms caches the engine uniforms' locations
 * and sets flags for the ones present. Every setter goes through a per-location byte cache, so GL
 * is called only when a value changes. setUniformsForBuiltins fills the flagged uniforms from the
 * render host each time it is called.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderHost.h"

namespace reef {

namespace {

// The constructor applies this to all three hash maps, so each one rehashes once it holds more
// entries than it has buckets.
constexpr float kMaxLoadFactor = 1.0f;
// One per RF_TextureN; updateUniforms ties texture unit n to RF_TextureN.
constexpr int kSamplerCount = 4;
// rand() covers 0 .. 2^31 - 1 here; scaling by 2^-31 keeps every value below 1.
constexpr float kRandomScale = 1.0f / 2147483648.0f;

// Reads a shader's or a program's info log for the failure line.
std::string infoLog(GLuint object, bool isProgram)
{
    // The reported length counts the terminator. Resizing to strlen drops it, and the trailing
    // newlines and spaces are trimmed so the log fits on one line.
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, &text[0]);
    } else {
        glGetShaderInfoLog(object, length, nullptr, &text[0]);
    }
    text.resize(std::strlen(text.c_str()));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// Position i in this array is the attribute location; bindFixedAttribLocations binds each name to
// its index, so the order must follow the attribute enum.
const char* const GLProgram::ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color", "a_texCoord", "a_texCoord1", "a_texCoord2", "a_texCoord3", "a_normal",
};

// Indexed by the uniform enum; updateUniforms resolves each entry into _builtInUniforms at the
// same index.
const char* const GLProgram::UNIFORM_NAMES[UNIFORM_MAX] = {
    "RF_AmbientColor", "RF_PMatrix",  "RF_MVMatrix", "RF_MVPMatrix", "RF_NormalMatrix",
    "RF_Time",         "RF_SinTime",  "RF_CosTime",  "RF_Random01",  "RF_Texture0",
    "RF_Texture1",     "RF_Texture2", "RF_Texture3",
};

const char* const GLProgram::VERTEX_PRECISION_HEADER = "precision highp float;\n precision highp int;\n";
const char* const GLProgram::FRAGMENT_PRECISION_HEADER =
    "precision mediump float;\n precision mediump int;\n";
// Declares twelve of the thirteen UNIFORM_NAMES (all except RF_AmbientColor), so shader sources
// can use them without declaring them.
const char* const GLProgram::ENGINE_UNIFORM_BLOCK =
    "uniform mat4 RF_PMatrix;\n"
    "uniform mat4 RF_MVMatrix;\n"
    "uniform mat4 RF_MVPMatrix;\n"
    "uniform mat3 RF_NormalMatrix;\n"
    "uniform vec4 RF_Time;\n"
    "uniform vec4 RF_SinTime;\n"
    "uniform vec4 RF_CosTime;\n"
    "uniform vec4 RF_Random01;\n"
    "uniform sampler2D RF_Texture0;\n"
    "uniform sampler2D RF_Texture1;\n"
    "uniform sampler2D RF_Texture2;\n"
    "uniform sampler2D RF_Texture3;\n"
    "//RF INCLUDES END\n\n";

// Returns null only on allocation or compile failure; a failed link still yields a program.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    auto* program = new (std::nothrow) GLProgram();
    if (!program) {
        return nullptr;
    }
    if (!program->initWithByteArrays(vertexSource, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram()
{
    _userUniforms.max_load_factor(kMaxLoadFactor);
    _vertexAttribs.max_load_factor(kMaxLoadFactor);
    _uniformValueCache.max_load_factor(kMaxLoadFactor);
}

GLProgram::~GLProgram()
{
    // The shaders are nonzero here only if link never ran, because link deletes and zeroes them.
    if (_vertShader) {
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        glDeleteShader(_fragShader);
    }
    _vertShader = _fragShader = 0;
    if (_program) {
        GL::deleteProgram(_program);
    }
}

// A null source skips that stage: its shader stays 0 and is not attached. On a compile failure
// _program and any shader already made are left for the destructor to delete.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    _program = glCreateProgram();
    _vertShader = _fragShader = 0;
    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource)) {
        return false;
    }
    if (fragmentSource && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
        return false;
    }
    if (_vertShader) {
        glAttachShader(_program, _vertShader);
    }
    if (_fragShader) {
        glAttachShader(_program, _fragShader);
    }
    // The value cache belongs to the new program object, so values from earlier uploads must not
    // suppress uploads to it.
    _uniformValueCache.clear();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source)
{
    if (!source) {
        return false;
    }
    // glShaderSource joins the three strings in this order. A null length array means each string
    // is read up to its terminator.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? VERTEX_PRECISION_HEADER : FRAGMENT_PRECISION_HEADER,
        ENGINE_UNIFORM_BLOCK,
        source,
    };
    *shader = glCreateShader(type);
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: failed to compile the %s shader: %s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(*shader, false).c_str());
        return false;
    }
    return true;
}

void GLProgram::bindFixedAttribLocations()
{
    // Bindings take effect only at the next glLinkProgram, so they must be made before linking.
    for (GLuint i = 0; i < VERTEX_ATTRIB_MAX; ++i) {
        glBindAttribLocation(_program, i, ATTRIBUTE_NAMES[i]);
    }
}

// Takes effect only on the next link.
void GLProgram::bindAttribLocation(const std::string& name, GLuint index)
{
    glBindAttribLocation(_program, index, name.c_str());
}

bool GLProgram::link()
{
    bindFixedAttribLocations();
    glLinkProgram(_program);
    // A failed link is still kept (it draws nothing), but the reason must not be lost.
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: failed to link program %u: %s", _program, infoLog(_program, true).c_str());
    }
    // The active attribute and uniform lists exist only after linking, and they are read even when
    // linking failed.
    readActiveAttributes();
    readActiveUniforms();
    // The linked program no longer needs the shader objects. Zeroing the handles keeps the
    // destructor from deleting them a second time.
    if (_vertShader) {
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        glDeleteShader(_fragShader);
    }
    _vertShader = _fragShader = 0;
    return true;
}

void GLProgram::readActiveAttributes()
{
    _vertexAttribs.clear();
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) {
        return;
    }
    GLint longest = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    // Sized longest + 1 (at least 2 bytes); the returned length excludes the terminator.
    std::vector<GLchar> name(static_cast<size_t>(longest > 0 ? longest : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attrib;
        GLsizei length = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length,
                          &attrib.size, &attrib.type, name.data());
        attrib.name.assign(name.data(), static_cast<size_t>(length));
        // The location is looked up by name because the active index i is not the location.
        attrib.index = static_cast<GLuint>(glGetAttribLocation(_program, attrib.name.c_str()));
        _vertexAttribs[attrib.name] = attrib;
    }
}

void GLProgram::readActiveUniforms()
{
    _userUniforms.clear();
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0) {
        return;
    }
    GLint longest = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<GLchar> name(static_cast<size_t>(longest > 0 ? longest : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length,
                           &uniform.size, &uniform.type, name.data());
        uniform.name.assign(name.data(), static_cast<size_t>(length));
        // Engine uniforms are tracked in _builtInUniforms instead, so only user uniforms go into
        // _userUniforms.
        if (uniform.name.compare(0, 3, "RF_") == 0) {
            continue;
        }
        // Arrays are reported as "name[0]"; they are stored under the bare name.
        if (longest > 3) {
            // For example "u_lights[0]" becomes "u_lights"; looking up the bare array name gives
            // the location of element 0.
            const size_t bracket = uniform.name.rfind('[');
            if (bracket != std::string::npos) {
                uniform.name.erase(bracket);
            }
        }
        uniform.location = glGetUniformLocation(_program, uniform.name.c_str());
        _userUniforms[uniform.name] = uniform;
    }
}

void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        // -1 marks a uniform the program does not use, including one the linker removed.
        _builtInUniforms[i] = glGetUniformLocation(_program, UNIFORM_NAMES[i]);
    }
    _flags = 0;
    // The three time uniforms share FLAG_TIME, so any one of them being present causes all three
    // to be written; any absent one is dropped by the -1 check in storeUniformValue.
    const std::pair<int, unsigned int> flagged[] = {
        {UNIFORM_P_MATRIX, FLAG_P_MATRIX},   {UNIFORM_MV_MATRIX, FLAG_MV_MATRIX},
        {UNIFORM_MVP_MATRIX, FLAG_MVP_MATRIX}, {UNIFORM_NORMAL_MATRIX, FLAG_NORMAL_MATRIX},
        {UNIFORM_TIME, FLAG_TIME},           {UNIFORM_SIN_TIME, FLAG_TIME},
        {UNIFORM_COS_TIME, FLAG_TIME},       {UNIFORM_RANDOM01, FLAG_RANDOM},
    };
    for (const auto& entry : flagged) {
        if (_builtInUniforms[entry.first] != -1) {
            _flags |= entry.second;
        }
    }
    // glUniform writes to the program in use, so this program must be made current before the
    // samplers are set.
    use();
    for (int unit = 0; unit < kSamplerCount; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformLocationWith1i(location, unit);
        }
    }
}

// The pointer stays valid until the next link, which clears the map.
const Uniform* GLProgram::getUniform(const std::string& name) const
{
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

const VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) const
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Asks GL each time instead of using the stored tables.
GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return glGetUniformLocation(_program, name.c_str());
}

GLint GLProgram::getUniformLocation(const char* name) const
{
    return glGetUniformLocation(_program, name);
}

std::string GLProgram::getDescription() const
{
    char text[128];
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                  static_cast<int>(_fragShader));
    return text;
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

// Returns true when GL must be told. Example: the first call for location 3 with 1.0f stores 4
// bytes and returns true. A second 1.0f fails memcmp's inequality and returns false, and 2.0f is
// copied in and returns true. A negative location always returns false, so missing uniforms cost
// no GL call. A shorter value is compared against, and written over, only the block's first bytes,
// and the block keeps its length.
bool GLProgram::storeUniformValue(GLint location, const void* data, size_t bytes)
{
    if (location < 0) {
        return false;
    }
    auto it = _uniformValueCache.find(location);
    if (it == _uniformValueCache.end()) {
        const auto* first = static_cast<const unsigned char*>(data);
        _uniformValueCache.emplace(location, std::vector<unsigned char>(first, first + bytes));
        return true;
    }
    std::vector<unsigned char>& block = it->second;
    if (block.size() >= bytes) {
        if (std::memcmp(block.data(), data, bytes) == 0) {
            return false;
        }
        std::memcpy(block.data(), data, bytes);
        return true;
    }
    // A longer value than the block ever held counts as changed.
    block.resize(bytes);
    std::memcpy(block.data(), data, bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (storeUniformValue(location, &i1, sizeof(i1))) {
        glUniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (storeUniformValue(location, &f1, sizeof(f1))) {
        glUniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (storeUniformValue(location, floats, sizeof(floats))) {
        glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (storeUniformValue(location, floats, sizeof(floats))) {
        glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (storeUniformValue(location, floats, sizeof(floats))) {
        glUniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count)
{
    // Byte counts follow the element size: count floats here, 12 bytes per vec3 and 16 per vec4
    // below, and 36 and 64 bytes per 3x3 and 4x4 matrix.
    if (storeUniformValue(location, floats, sizeof(GLfloat) * count)) {
        glUniform1fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (storeUniformValue(location, floats, sizeof(GLfloat) * 3 * count)) {
        glUniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (storeUniformValue(location, floats, sizeof(GLfloat) * 4 * count)) {
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (storeUniformValue(location, matrices, sizeof(GLfloat) * 9 * count)) {
        glUniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int count)
{
    if (storeUniformValue(location, matrices, sizeof(GLfloat) * 16 * count)) {
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformsForBuiltins()
{
    // Without a host, the identity matrix stands in for the model-view.
    RenderHost* host = RenderHost::get();
    setUniformsForBuiltinsWithMatrix(host ? host->getMatrix(RenderHost::kModelView) : Mat4::IDENTITY);
}

void GLProgram::setUniformsForBuiltinsWithMatrix(const Mat4& modelView)
{
    RenderHost* host = RenderHost::get();
    // Without a host, the projection is the identity as well.
    const Mat4& projection = host ? host->getMatrix(RenderHost::kProjection) : Mat4::IDENTITY;

    if (_flags & FLAG_P_MATRIX) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags & FLAG_MV_MATRIX) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags & FLAG_MVP_MATRIX) {
        // Built only when the program uses RF_MVPMatrix, from the current projection and the given
        // model-view.
        Mat4 modelViewProjection;
        Mat4::multiply(projection, modelView, &modelViewProjection);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_flags & FLAG_NORMAL_MATRIX) {
        // Zeroing m[12..14] drops the translation before the inverse-transpose. The upper-left 3x3
        // is then taken column by column from indices 0-2, 4-6 and 8-10.
        Mat4 normal = modelView;
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        const GLfloat upperLeft[9] = {
            normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
            normal.m[6], normal.m[8], normal.m[9], normal.m[10],
        };
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], upperLeft, 1);
    }
    if (_flags & FLAG_TIME) {
        const double frames = host ? static_cast<double>(host->getTotalFrames()) : 0.0;
        const double interval = host ? host->getAnimationInterval() : 0.0;
        // Seconds since start as frames times interval: 120 frames at 1/60 gives t = 2, so RF_Time
        // = (0.2, 2, 4, 8) and RF_SinTime = (0.25, 0.5, 1, sin 2).
        const float t = static_cast<float>(frames * interval);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags & FLAG_RANDOM) {
        // Four independent values, each scaled into [0, 1). A repeated value is rarely exact, so
        // this uniform is normally re-sent on each call.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], std::rand() * kRandomScale,
                                 std::rand() * kRandomScale, std::rand() * kRandomScale,
                                 std::rand() * kRandomScale);
    }
}

}  // namespace reef
