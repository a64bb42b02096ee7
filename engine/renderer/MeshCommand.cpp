/*
 * Draws one indexed mesh in one of two ways: alone through execute, or inside a run of meshes
 * through preBatchDraw, then batchDraw for each mesh, then postBatchDraw. Each draw saves the GL
 * cull, depth-test and depth-write state, switches on what the mesh asks for and puts the saved
 * state back afterwards. Where vertex array objects are supported, the batch path records the
 * buffer and attribute set-up once in a VAO that the command owns. Light uniforms are assembled in
 * one file-wide set of arrays, s_lights. Every mesh command shares these arrays, and they are
 * refilled on each draw whose program has a normal attribute.
 */
#include "renderer/MeshCommand.h"

#include <cmath>
#include <vector>

#include "base/Configuration.h"
#include "math/Vec3.h"
#include "renderer/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/RendererUtils.h"
#include "renderer/SceneLight.h"

namespace reef {

namespace {

// Turns 0-255 colour channels into 0-1 floats; red 255 at intensity 0.5 gives 0.5.
constexpr float kColorByteScale = 1.0f / 255.0f;

// Light values sent to the lit programs, sized to the configured maxima.
struct LightValues {
    // Parallel arrays: slot i of each array in a group describes the same light.
    std::vector<Vec3> dirColors, dirDirections;
    std::vector<Vec3> pointColors, pointPositions;
    std::vector<float> pointRangeInverses;
    std::vector<Vec3> spotColors, spotPositions, spotDirections;
    std::vector<float> spotInnerCos, spotOuterCos, spotRangeInverses;
};

// Shared by all mesh commands; setLightUniforms resizes and refills it before each upload, so
// nothing in it carries over between draws.
LightValues s_lights;

Vec3 worldDirection(const Mat4& nodeToWorld)
{
    // The negated Z axis of the transform (elements 8 to 10), normalized; an identity transform
    // gives (0, 0, -1).
    Vec3 direction(-nodeToWorld.m[8], -nodeToWorld.m[9], -nodeToWorld.m[10]);
    direction.normalize();
    return direction;
}

Vec3 worldPosition(const Mat4& nodeToWorld)
{
    // The translation part of the transform, used as the light's world position.
    return Vec3(nodeToWorld.m[12], nodeToWorld.m[13], nodeToWorld.m[14]);
}

static_assert(sizeof(Vec3) == 3 * sizeof(float), "light arrays are sent as packed floats");

const float* floats(const std::vector<Vec3>& values)
{
    // Reads the vector's Vec3s as one run of 3n floats. Callers check that the vector is
    // non-empty, since values[0] needs an element.
    return &values[0].x;
}

}  // namespace

MeshCommand::MeshCommand()
{
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    // The VAO belongs to this command, so it goes with it.
    releaseVAO();
}

void MeshCommand::init(float globalZOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blend,
                       GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat,
                       ssize_t indexCount, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelView, flags);
    _textureID = textureId;
    _glProgramState = programState;
    _blendType = blend;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = modelView;
    // Recomputed on every init, so the id follows the current program, texture and blend.
    generateMaterialID();
}

void MeshCommand::generateMaterialID()
{
    // A null program state hashes as program 0.
    _materialID =
        materialHash(_glProgramState ? _glProgramState->getGLProgram()->getProgram() : 0u, _textureID, _blendType);
}

void MeshCommand::applyRenderState()
{
    // Read afresh on each draw so that restoreRenderState puts back what was set just before this
    // mesh.
    _savedCullFaceEnabled = glIsEnabled(GL_CULL_FACE);
    _savedDepthTestEnabled = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask);
    // These steps only switch features on: a mesh that does not ask for culling or depth leaves
    // the current setting as it is.
    if (_cullFaceEnabled && !_savedCullFaceEnabled) {
        glEnable(GL_CULL_FACE);
    }
    glCullFace(_cullFace);
    if (_depthTestEnabled && !_savedDepthTestEnabled) {
        glEnable(GL_DEPTH_TEST);
    }
    if (_depthWriteEnabled && !_savedDepthWriteMask) {
        glDepthMask(GL_TRUE);
    }
}

void MeshCommand::restoreRenderState()
{
    // Both switches and the mask are set back explicitly, whether or not applyRenderState changed
    // them.
    if (_savedCullFaceEnabled) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (_savedDepthTestEnabled) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(_savedDepthWriteMask);
}

void MeshCommand::buildVAO()
{
    // Drops any earlier VAO before a new one is generated.
    releaseVAO();
    GLExtensions::genVertexArraysOES(1, &_vao);
    // While the VAO is bound, the attribute enables, the pointers and the element buffer binding
    // are recorded into it.
    GL::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    // Loops until no set bit remains at or above i; flags 0b101 enable attributes 0 and 2, and the
    // loop stops at i = 3.
    for (int i = 0; flags >> i; ++i) {
        if (flags & (1u << i)) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        }
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The VAO is unbound before the element buffer, so that the 0 binding is not recorded into it.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    // Runs only when a VAO exists and the delete entry point is loaded. Clearing _vao lets a later
    // preBatchDraw build it again.
    if (_vao && GLExtensions::deleteVertexArraysOES) {
        GLExtensions::deleteVertexArraysOES(1, &_vao);
        _vao = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw()
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // Built lazily at the first batch start. init does not touch _vao, so later batches reuse what
    // that first build recorded.
    if (GL::supportsVertexArrayObjects() && _vao == 0) {
        buildVAO();
    }
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        // Without a VAO, the same buffer and attribute set-up is done directly on every batch
        // start.
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::setDrawUniforms()
{
    // This is the colour that unlit programs replace with the ambient-tinted one in
    // setLightUniforms.
    _glProgramState->setUniformVec4("u_color", _displayColor);
    // The palette is sent only when both the size and the pointer are set; rows is the number of
    // Vec4 values handed to glUniform4fv.
    if (_matrixPaletteSize && _matrixPalette) {
        const Vec4* palette = _matrixPalette;
        const int rows = _matrixPaletteSize;
        // The palette changes every frame, so it goes straight to GL.
        _glProgramState->setUniformCallback("u_matrixPalette", [palette, rows](GLProgram*, const Uniform* uniform) {
            glUniform4fv(uniform->location, rows, &palette[0].x);
        });
    }
}

void MeshCommand::drawAndCount(Renderer* renderer)
{
    // Indices are read from the start of the bound element buffer.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    renderer->addDrawnBatches(1);
    // Counts indices as vertices: 36 indices add 36 even when the mesh has 24 distinct vertices.
    renderer->addDrawnVertices(_indexCount);
}

void MeshCommand::batchDraw(Renderer* renderer)
{
    // Texture, blend and buffers come from preBatchDraw; each mesh still applies its own render
    // state, colour, palette and model-view.
    applyRenderState();
    setDrawUniforms();
    _glProgramState->applyGLProgram(_mv);
    _glProgramState->applyUniforms();
    // Written after applyUniforms, so these are the last uniform values set before the draw.
    setLightUniforms();
    drawAndCount(renderer);
}

void MeshCommand::postBatchDraw()
{
    // Puts back the state saved by this command's most recent applyRenderState and clears the
    // bindings made in preBatchDraw.
    restoreRenderState();
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void MeshCommand::execute(Renderer* renderer)
{
    applyRenderState();
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // The array buffer is bound before the program state is applied, in the same order
    // preBatchDraw uses for applyAttributes.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    setDrawUniforms();
    _glProgramState->apply(_mv);
    setLightUniforms();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    drawAndCount(renderer);
    restoreRenderState();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::resetLightValues()
{
    const Configuration* config = Configuration::getInstance();
    const size_t dirs = static_cast<size_t>(config->getMaxSupportDirLightInShader());
    const size_t points = static_cast<size_t>(config->getMaxSupportPointLightInShader());
    const size_t spots = static_cast<size_t>(config->getMaxSupportSpotLightInShader());
    // assign resizes and zero-fills, so slots the scene leaves unused go up as zero lights. Maxima
    // of 1, 2 and 2 give one directional, two point and two spot slots.
    s_lights.dirColors.assign(dirs, Vec3());
    s_lights.dirDirections.assign(dirs, Vec3());
    s_lights.pointColors.assign(points, Vec3());
    s_lights.pointPositions.assign(points, Vec3());
    s_lights.pointRangeInverses.assign(points, 0.0f);
    s_lights.spotColors.assign(spots, Vec3());
    s_lights.spotPositions.assign(spots, Vec3());
    s_lights.spotDirections.assign(spots, Vec3());
    s_lights.spotInnerCos.assign(spots, 0.0f);
    s_lights.spotOuterCos.assign(spots, 0.0f);
    s_lights.spotRangeInverses.assign(spots, 0.0f);
}

void MeshCommand::setLightUniforms()
{
    RenderHost* host = RenderHost::get();
    // With no host or no lights, no light uniforms are written and u_color keeps the display
    // colour.
    if (!host || host->getSceneLights().empty()) {
        return;
    }
    const std::vector<SceneLight>& lights = host->getSceneLights();
    GLProgram* program = _glProgramState->getGLProgram();
    // A light counts only if it is enabled and shares a bit with this mesh's mask; a mask of 0
    // excludes every light.
    auto usable = [this](const SceneLight& light) { return light.enabled && (light.lightFlag & _lightMask); };

    // Programs with a normal attribute get the full light arrays; other programs only get ambient
    // light folded into u_color.
    if (_glProgramState->getVertexAttribsFlags() & GL::VERTEX_ATTRIB_FLAG_NORMAL) {
        resetLightValues();
        size_t dirs = 0;
        size_t points = 0;
        size_t spots = 0;
        Vec3 ambient;
        for (const SceneLight& light : lights) {
            if (!usable(light)) {
                continue;
            }
            // Colour (255, 128, 0) at intensity 2 gives about (2, 1.004, 0).
            const float scale = kColorByteScale * light.intensity;
            const Vec3 color(light.color.r * scale, light.color.g * scale, light.color.b * scale);
            switch (light.type) {
            case SceneLight::Type::DIRECTIONAL:
                // Lights beyond the configured maximum of their kind are dropped, in scene order.
                if (dirs < s_lights.dirColors.size()) {
                    s_lights.dirColors[dirs] = color;
                    s_lights.dirDirections[dirs] = worldDirection(light.nodeToWorld);
                    ++dirs;
                }
                break;
            case SceneLight::Type::POINT:
                if (points < s_lights.pointColors.size()) {
                    s_lights.pointColors[points] = color;
                    s_lights.pointPositions[points] = worldPosition(light.nodeToWorld);
                    // A range of 50 gives 0.02.
                    s_lights.pointRangeInverses[points] = 1.0f / light.range;
                    ++points;
                }
                break;
            case SceneLight::Type::SPOT:
                if (spots < s_lights.spotColors.size()) {
                    s_lights.spotColors[spots] = color;
                    s_lights.spotPositions[spots] = worldPosition(light.nodeToWorld);
                    s_lights.spotDirections[spots] = worldDirection(light.nodeToWorld);
                    s_lights.spotInnerCos[spots] = light.cosInnerAngle;
                    s_lights.spotOuterCos[spots] = light.cosOuterAngle;
                    s_lights.spotRangeInverses[spots] = 1.0f / light.range;
                    ++spots;
                }
                break;
            case SceneLight::Type::AMBIENT:
                // All usable ambient lights sum into one colour.
                ambient.x += color.x;
                ambient.y += color.y;
                ambient.z += color.z;
                break;
            }
        }
        const auto count = [](size_t n) { return static_cast<unsigned int>(n); };
        // Arrays go up at their full configured size, with zero slots for unused lights. A maximum
        // of 0 skips the upload, which also keeps floats() away from an empty vector.
        if (!s_lights.dirColors.empty()) {
            const unsigned int n = count(s_lights.dirColors.size());
            program->setUniformLocationWith3fv(program->getUniformLocation("u_DirLightSourceColor"),
                                               floats(s_lights.dirColors), n);
            program->setUniformLocationWith3fv(program->getUniformLocation("u_DirLightSourceDirection"),
                                               floats(s_lights.dirDirections), n);
        }
        if (!s_lights.pointColors.empty()) {
            const unsigned int n = count(s_lights.pointColors.size());
            program->setUniformLocationWith3fv(program->getUniformLocation("u_PointLightSourceColor"),
                                               floats(s_lights.pointColors), n);
            program->setUniformLocationWith3fv(program->getUniformLocation("u_PointLightSourcePosition"),
                                               floats(s_lights.pointPositions), n);
            program->setUniformLocationWith1fv(program->getUniformLocation("u_PointLightSourceRangeInverse"),
                                               s_lights.pointRangeInverses.data(), n);
        }
        if (!s_lights.spotColors.empty()) {
            const unsigned int n = count(s_lights.spotColors.size());
            program->setUniformLocationWith3fv(program->getUniformLocation("u_SpotLightSourceColor"),
                                               floats(s_lights.spotColors), n);
            program->setUniformLocationWith3fv(program->getUniformLocation("u_SpotLightSourcePosition"),
                                               floats(s_lights.spotPositions), n);
            program->setUniformLocationWith3fv(program->getUniformLocation("u_SpotLightSourceDirection"),
                                               floats(s_lights.spotDirections), n);
            program->setUniformLocationWith1fv(program->getUniformLocation("u_SpotLightSourceInnerAngleCos"),
                                               s_lights.spotInnerCos.data(), n);
            program->setUniformLocationWith1fv(program->getUniformLocation("u_SpotLightSourceOuterAngleCos"),
                                               s_lights.spotOuterCos.data(), n);
            program->setUniformLocationWith1fv(program->getUniformLocation("u_SpotLightSourceRangeInverse"),
                                               s_lights.spotRangeInverses.data(), n);
        }
        // Sent even when no ambient light is usable, as (0, 0, 0).
        program->setUniformLocationWith3f(program->getUniformLocation("u_AmbientLightSourceColor"), ambient.x,
                                          ambient.y, ambient.z);
    } else {
        Vec3 ambient;
        bool any = false;
        for (const SceneLight& light : lights) {
            if (usable(light) && light.type == SceneLight::Type::AMBIENT) {
                ambient.x += light.color.r * light.intensity;
                ambient.y += light.color.g * light.intensity;
                ambient.z += light.color.b * light.intensity;
                any = true;
            }
        }
        // Without a usable ambient light, the sum stays (0, 0, 0), so the colour's RGB becomes
        // black and alpha is kept. One white ambient at intensity 1 leaves the colour unchanged.
        if (any) {
            ambient.x *= kColorByteScale;
            ambient.y *= kColorByteScale;
            ambient.z *= kColorByteScale;
        }
        // Set straight on the program after applyUniforms, so this value replaces the u_color from
        // setDrawUniforms.
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), _displayColor.x * ambient.x,
                                          _displayColor.y * ambient.y, _displayColor.z * ambient.z,
                                          _displayColor.w);
    }
}

}  // namespace reef
