/*
 * Holds the GLSL sources of the engine's built-in programs and a table that pairs each program
 * name with a vertex and a fragment source. The 2D sources share text through macros for their
 * varyings and a fragment precision preamble. The 3D sources add a skinning macro and lit vertex
 * and fragment macros whose light loops are sized by MAX_*_LIGHT_NUM defines. None of the sources
 * declares the RF_ uniforms or those defines, so each compiles only behind a prefix that supplies
 * them. Several table entries reuse the same source strings.
 */
#include "renderer/BuiltinShaders.h"

namespace reef {

namespace {

// ---- 2D stages ----------------------------------------------------------------------------------

#define REEF_VARYINGS_COLOR_TEX               \
    "#ifdef GL_ES\n"                          \
    "varying lowp vec4 v_fragmentColor;\n"    \
    "varying mediump vec2 v_texCoord;\n"      \
    "#else\n"                                 \
    "varying vec4 v_fragmentColor;\n"         \
    "varying vec2 v_texCoord;\n"              \
    "#endif\n"

// GLSL ES fragment shaders have no default float precision, so ES builds get lowp here; on desktop
// the guard leaves the statement out.
#define REEF_FRAGMENT_PREAMBLE \
    "#ifdef GL_ES\n"           \
    "precision lowp float;\n"  \
    "#endif\n"

// The general textured, tinted 2D vertex stage: it projects with the full model-view-projection
// and hands the vertex colour and texture coordinate to the fragment stage unchanged. The plain,
// alpha-test, A8 and label entries all share it.
const char* const kPositionTextureColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n" REEF_VARYINGS_COLOR_TEX
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// For vertices the renderer has already taken to eye space.
const char* const kPositionTextureColorNoMVPVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n" REEF_VARYINGS_COLOR_TEX
    "void main()\n"
    "{\n"
    "    gl_Position = RF_PMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Texture colour multiplied by the interpolated vertex colour: a vertex colour of (1,1,1,1) shows
// the texel as it is, and (0.5,0.5,0.5,0.5) halves every channel of it, alpha included.
const char* const kPositionTextureColorFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * texture2D(RF_Texture0, v_texCoord);\n"
    "}\n";

// Fragments whose texel alpha is at or below RF_alpha_value are dropped before colouring, so the
// test looks at the texture alone. With a threshold of 0.5, a texel of alpha 0.5 is discarded and
// one of 0.51 is kept, whatever the vertex alpha.
const char* const kPositionTextureColorAlphaTestFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform float RF_alpha_value;\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = texture2D(RF_Texture0, v_texCoord);\n"
    "    if (texColor.a <= RF_alpha_value)\n"
    "        discard;\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

// Untextured 2D vertex stage: the position goes through the full matrix and the vertex colour is
// passed on; it has no texture coordinate attribute.
const char* const kPositionColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

// Writes the interpolated colour as it is; each vertex stage the table pairs with it must supply
// v_fragmentColor.
const char* const kPositionColorFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

// For points: a_texCoord.x carries the point size in pixels rather than a texture coordinate, so a
// vertex with texCoord (8, 0) draws an 8-pixel point. The y component is unused.
const char* const kPositionColorTexAsPointsizeVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    gl_PointSize = a_texCoord.x;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

// Texture only, without vertex colour: the fragment stages paired with it get v_texCoord and
// nothing else.
const char* const kPositionTextureVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Shows the texel unchanged.
const char* const kPositionTextureFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(RF_Texture0, v_texCoord);\n"
    "}\n";

// One uniform colour tints the whole draw in place of a per-vertex colour: texel (1,1,1,0.8) with
// u_color (1,0,0,0.5) gives (1,0,0,0.4).
const char* const kPositionTextureUColorFrag =
    REEF_FRAGMENT_PREAMBLE
    "uniform vec4 u_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(RF_Texture0, v_texCoord) * u_color;\n"
    "}\n";

// For alpha-only textures: rgb comes wholly from the vertex colour, and only its alpha is
// multiplied by the texel's alpha. Vertex alpha 0.8 and texel alpha 0.5 give 0.4.
const char* const kPositionTextureA8ColorFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(v_fragmentColor.rgb,\n"
    "                        v_fragmentColor.a * texture2D(RF_Texture0, v_texCoord).a);\n"
    "}\n";

// Every vertex takes the same colour and point size from uniforms, so one draw has one colour;
// u_pointSize matters only when drawing points.
const char* const kPositionUColorVert =
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    gl_PointSize = u_pointSize;\n"
    "    v_fragmentColor = u_color;\n"
    "}\n";

// Premultiplies the vertex colour by its alpha before interpolation, so (1, 0.5, 0, 0.5) leaves as
// (0.5, 0.25, 0, 0.5). Its attribute and varyings are spelled a_texcoord and v_texcoord, so
// attribute binding and the paired fragment stage must use those exact names.
const char* const kPositionLengthTextureColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texcoord;\n"
    "attribute vec4 a_color;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    v_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "    v_texcoord = a_texcoord;\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "}\n";

// Opaque inside the unit circle of the texture coordinate, nothing outside.
const char* const kPositionLengthTextureColorFrag =
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

// Distance-field labels: the edge sits at 0.5 with a half width of 0.04.
const char* const kLabelDistanceFieldNormalFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float dist = texture2D(RF_Texture0, v_texCoord).a;\n"
    "    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;\n"
    "    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);\n"
    "}\n";

// The text colour fills inside the edge and the effect colour fills outside it, mixed by the same
// 0.46 to 0.54 ramp as the normal distance-field label. The glow term rises from 0 at a distance
// value of 0.25 (square root 0.5) to 1 at 1.0; at 0.5625 (square root 0.75) it is 0.5. The final
// alpha is the larger of edge and glow, times the mixed colour's alpha.
const char* const kLabelDistanceFieldGlowFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float dist = texture2D(RF_Texture0, v_texCoord).a;\n"
    "    float alpha = smoothstep(0.46, 0.54, dist);\n"
    "    float glow = smoothstep(0.5, 1.0, sqrt(dist));\n"
    "    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;\n"
    "    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);\n"
    "}\n";

// Plain glyph texture: the glyph's alpha scales the text colour's alpha, and the rgb is the text
// colour tinted by the vertex colour.
const char* const kLabelNormalFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor *\n"
    "                   vec4(u_textColor.rgb, u_textColor.a * texture2D(RF_Texture0, v_texCoord).a);\n"
    "}\n";

// The glyph texture keeps the font in alpha and the outline in red.
const char* const kLabelOutlineFrag =
    REEF_FRAGMENT_PREAMBLE
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    vec4 texel = texture2D(RF_Texture0, v_texCoord);\n"
    "    float fontAlpha = texel.a;\n"
    "    float outlineAlpha = texel.r;\n"
    "    if (outlineAlpha > 0.0) {\n"
    "        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);\n"
    "        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);\n"
    "    } else {\n"
    "        discard;\n"
    "    }\n"
    "}\n";

// ---- 3D stages ----------------------------------------------------------------------------------

const char* const kPosition3DVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying mediump vec2 TextureCoordOut;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = RF_MVPMatrix * a_position;\n"
    "    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
    "}\n";

// Draws every fragment in one uniform colour; it reads no varying, so the texture coordinate that
// kPosition3DVert produces goes unused.
const char* const kColor3DFrag =
    "uniform vec4 u_color;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = u_color;\n"
    "}\n";

// Samples at the coordinate that kPosition3DVert flips vertically (v 0.25 arrives as 0.75) and
// tints the texel with u_color.
const char* const kColorTexture3DFrag =
    "varying mediump vec2 TextureCoordOut;\n"
    "uniform vec4 u_color;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(RF_Texture0, TextureCoordOut) * u_color;\n"
    "}\n";

// 60 joints of three rows each. Joint 0 always counts; each further joint only while the one
// before it did and its own weight is above 0.
#define REEF_SKIN_PALETTE                                                         \
    "attribute vec4 a_blendWeight;\n"                                             \
    "attribute vec4 a_blendIndex;\n"                                              \
    "const int SKINNING_JOINT_COUNT = 60;\n"                                      \
    "uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];\n"                   \
    "vec4 paletteRow1;\n"                                                         \
    "vec4 paletteRow2;\n"                                                         \
    "vec4 paletteRow3;\n"                                                         \
    "void addJoint(float index, float weight)\n"                                  \
    "{\n"                                                                         \
    "    int row = int(index) * 3;\n"                                             \
    "    paletteRow1 += u_matrixPalette[row] * weight;\n"                         \
    "    paletteRow2 += u_matrixPalette[row + 1] * weight;\n"                     \
    "    paletteRow3 += u_matrixPalette[row + 2] * weight;\n"                     \
    "}\n"                                                                         \
    "void blendPalette()\n"                                                       \
    "{\n"                                                                         \
    "    paletteRow1 = vec4(0.0);\n"                                              \
    "    paletteRow2 = vec4(0.0);\n"                                              \
    "    paletteRow3 = vec4(0.0);\n"                                              \
    "    addJoint(a_blendIndex[0], a_blendWeight[0]);\n"                          \
    "    if (a_blendWeight[1] > 0.0) {\n"                                         \
    "        addJoint(a_blendIndex[1], a_blendWeight[1]);\n"                      \
    "        if (a_blendWeight[2] > 0.0) {\n"                                     \
    "            addJoint(a_blendIndex[2], a_blendWeight[2]);\n"                  \
    "            if (a_blendWeight[3] > 0.0) {\n"                                 \
    "                addJoint(a_blendIndex[3], a_blendWeight[3]);\n"              \
    "            }\n"                                                             \
    "        }\n"                                                                 \
    "    }\n"                                                                     \
    "}\n"                                                                         \
    "vec4 skin(vec4 v)\n"                                                         \
    "{\n"                                                                         \
    "    return vec4(dot(v, paletteRow1), dot(v, paletteRow2), dot(v, paletteRow3), v.w);\n" \
    "}\n"

// Runs blendPalette before skin because skin reads the palette rows that blendPalette leaves in
// globals. Weights (0.7, 0.3, 0.0, 0.2) add joints 0 and 1 only: the check on the fourth weight
// sits inside the one on the third, so it is never reached. Joint index 5 reads palette rows 15 to
// 17 of the 180. The position gets w = 1, so each row's fourth component is added in.
const char* const kSkinPositionTextureVert =
    "attribute vec3 a_position;\n"
    "attribute vec2 a_texCoord;\n" REEF_SKIN_PALETTE
    "varying mediump vec2 TextureCoordOut;\n"
    "void main()\n"
    "{\n"
    "    blendPalette();\n"
    "    gl_Position = RF_MVPMatrix * skin(vec4(a_position, 1.0));\n"
    "    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
    "}\n";

// Lit stages: light counts come from the defines put in front of the source.
#define REEF_ANY_LIGHT "((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))"

// Needs a_texCoord declared before it, as both users do, because litVertex writes TextureCoordOut
// from that attribute directly. It moves the vertex to eye space with RF_MVMatrix and takes each
// light-position uniform minus that point as the unnormalised vector to the light, so light
// positions are read as eye-space points. It rotates the normal with RF_NormalMatrix and finishes
// with RF_PMatrix.
#define REEF_LIT_VERTEX_DECLARATIONS                                               \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                              \
    "uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n"              \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"           \
    "#endif\n"                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                               \
    "uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n"                \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"             \
    "#endif\n"                                                                     \
    "#if " REEF_ANY_LIGHT "\n"                                                     \
    "varying vec3 v_normal;\n"                                                     \
    "#endif\n"                                                                     \
    "varying mediump vec2 TextureCoordOut;\n"                                      \
    "void litVertex(vec4 position, vec3 normal)\n"                                 \
    "{\n"                                                                          \
    "    vec4 eyePosition = RF_MVMatrix * position;\n"                             \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                              \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                          \
    "        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;\n" \
    "#endif\n"                                                                     \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                               \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n"                           \
    "        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;\n" \
    "#endif\n"                                                                     \
    "#if " REEF_ANY_LIGHT "\n"                                                     \
    "    v_normal = RF_NormalMatrix * normal;\n"                                   \
    "#endif\n"                                                                     \
    "    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"              \
    "    gl_Position = RF_PMatrix * eyePosition;\n"                                \
    "}\n"

// Static lit mesh: the position and normal go to litVertex unchanged.
const char* const kPositionNormalTextureVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec3 a_normal;\n" REEF_LIT_VERTEX_DECLARATIONS
    "void main()\n"
    "{\n"
    "    litVertex(a_position, a_normal);\n"
    "}\n";

// Skins the normal with w = 0, so each palette row's fourth component drops out of the dot product
// and the normal is only turned and scaled, not moved; the position uses w = 1.
const char* const kSkinPositionNormalTextureVert =
    "attribute vec3 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec3 a_normal;\n" REEF_SKIN_PALETTE REEF_LIT_VERTEX_DECLARATIONS
    "void main()\n"
    "{\n"
    "    blendPalette();\n"
    "    litVertex(skin(vec4(a_position, 1.0)), skin(vec4(a_normal, 0.0)).xyz);\n"
    "}\n";

// Sums, per fragment, the ambient colour plus a term max(dot(n, l), 0) for each light, then
// multiplies u_color by it. With all three counts at 0, it returns u_color and leaves out v_normal
// and the loops. Point and spot attenuation is 1 minus the squared distance scaled by the range
// inverse: range 10 (inverse 0.1) at distance 5 gives 1 - 0.25 = 0.75, and 0 from distance 10 on.
// The spot factor runs from 0 at the outer cosine to 1 at the inner one. The combined alpha stays
// 1, so u_color.a passes through.
#define REEF_LIT_FRAGMENT_DECLARATIONS                                                          \
    "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                     \
    "uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"                          \
    "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                      \
    "#endif\n"                                                                                  \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                           \
    "uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"                              \
    "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"                      \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                        \
    "#endif\n"                                                                                  \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                            \
    "uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"                                \
    "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                            \
    "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"                       \
    "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"                       \
    "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"                        \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                          \
    "#endif\n"                                                                                  \
    "uniform vec3 u_AmbientLightSourceColor;\n"                                                 \
    "uniform vec4 u_color;\n"                                                                   \
    "varying mediump vec2 TextureCoordOut;\n"                                                   \
    "#if " REEF_ANY_LIGHT "\n"                                                                  \
    "varying vec3 v_normal;\n"                                                                  \
    "#endif\n"                                                                                  \
    "vec3 lightContribution(vec3 normal, vec3 toLight, vec3 color, float attenuation)\n"        \
    "{\n"                                                                                       \
    "    return color * max(dot(normal, toLight), 0.0) * attenuation;\n"                        \
    "}\n"                                                                                       \
    "vec4 litColor()\n"                                                                         \
    "{\n"                                                                                       \
    "#if " REEF_ANY_LIGHT "\n"                                                                  \
    "    vec3 normal = normalize(v_normal);\n"                                                  \
    "    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);\n"                               \
    "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)\n"                                                     \
    "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {\n"                               \
    "        vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);\n"                 \
    "        combined.xyz += lightContribution(normal, -direction, u_DirLightSourceColor[i], 1.0);\n" \
    "    }\n"                                                                                   \
    "#endif\n"                                                                                  \
    "#if (MAX_POINT_LIGHT_NUM > 0)\n"                                                           \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {\n"                                     \
    "        vec3 l = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];\n"  \
    "        float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                           \
    "        combined.xyz += lightContribution(normal, normalize(v_vertexToPointLightDirection[i]),\n" \
    "                                          u_PointLightSourceColor[i], attenuation);\n"     \
    "    }\n"                                                                                   \
    "#endif\n"                                                                                  \
    "#if (MAX_SPOT_LIGHT_NUM > 0)\n"                                                            \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"                                      \
    "        vec3 l = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];\n"    \
    "        float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"                           \
    "        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);\n"                      \
    "        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);\n"            \
    "        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i],\n"                    \
    "                                  u_SpotLightSourceInnerAngleCos[i],\n"                    \
    "                                  dot(spotDirection, -toLight));\n"                        \
    "        combined.xyz += lightContribution(normal, toLight, u_SpotLightSourceColor[i], attenuation);\n" \
    "    }\n"                                                                                   \
    "#endif\n"                                                                                  \
    "    return u_color * combined;\n"                                                          \
    "#else\n"                                                                                   \
    "    return u_color;\n"                                                                     \
    "#endif\n"                                                                                  \
    "}\n"

// Untextured lit colour. The varyings it shares with the vertex macro (v_normal, the light
// direction arrays, TextureCoordOut) exist only under the MAX_*_LIGHT_NUM values, so both stages
// need the same defines for the program to link.
const char* const kPositionNormalFrag =
    REEF_LIT_FRAGMENT_DECLARATIONS
    "void main()\n"
    "{\n"
    "    gl_FragColor = litColor();\n"
    "}\n";

// Lit colour modulated by the texel at the flipped coordinate that litVertex produced; the output
// alpha is u_color.a times the texel alpha.
const char* const kPositionNormalTextureFrag =
    REEF_LIT_FRAGMENT_DECLARATIONS
    "void main()\n"
    "{\n"
    "    gl_FragColor = litColor() * texture2D(RF_Texture0, TextureCoordOut);\n"
    "}\n";

}  // namespace

// Each entry pairs a name with a vertex and a fragment source. The last flag is true only for the
// three entries built on the lit macros, whose sources use the light-count defines. The list may
// not exceed kBuiltinShaderCount. Since several sources are shared, editing one string changes
// every entry that names it.
const BuiltinShader kBuiltinShaders[kBuiltinShaderCount] = {
    {"ShaderPositionTextureColor", kPositionTextureColorVert, kPositionTextureColorFrag, false},
    {"ShaderPositionTextureColor_noMVP", kPositionTextureColorNoMVPVert, kPositionTextureColorFrag, false},
    {"ShaderPositionTextureColorAlphaTest", kPositionTextureColorVert, kPositionTextureColorAlphaTestFrag,
     false},
    {"ShaderPositionTextureColorAlphaTest_NoMV", kPositionTextureColorNoMVPVert,
     kPositionTextureColorAlphaTestFrag, false},
    {"ShaderPositionColor", kPositionColorVert, kPositionColorFrag, false},
    {"ShaderPositionColorTexAsPointsize", kPositionColorTexAsPointsizeVert, kPositionColorFrag, false},
    {"ShaderPositionColor_noMVP", kPositionTextureColorNoMVPVert, kPositionColorFrag, false},
    {"ShaderPositionTexture", kPositionTextureVert, kPositionTextureFrag, false},
    {"ShaderPositionTexture_uColor", kPositionTextureVert, kPositionTextureUColorFrag, false},
    {"ShaderPositionTextureA8Color", kPositionTextureColorVert, kPositionTextureA8ColorFrag, false},
    {"ShaderPosition_uColor", kPositionUColorVert, kPositionColorFrag, false},
    {"ShaderPositionLengthTextureColor", kPositionLengthTextureColorVert, kPositionLengthTextureColorFrag,
     false},
    {"ShaderLabelDFNormal", kPositionTextureColorVert, kLabelDistanceFieldNormalFrag, false},
    {"ShaderLabelDFGlow", kPositionTextureColorVert, kLabelDistanceFieldGlowFrag, false},
    {"ShaderLabelNormal", kPositionTextureColorVert, kLabelNormalFrag, false},
    {"ShaderLabelOutline", kPositionTextureColorVert, kLabelOutlineFrag, false},
    {"Shader3DPosition", kPosition3DVert, kColor3DFrag, false},
    {"Shader3DPositionTexture", kPosition3DVert, kColorTexture3DFrag, false},
    {"Shader3DSkinPositionTexture", kSkinPositionTextureVert, kColorTexture3DFrag, false},
    {"Shader3DPositionNormal", kPositionNormalTextureVert, kPositionNormalFrag, true},
    {"Shader3DPositionNormalTexture", kPositionNormalTextureVert, kPositionNormalTextureFrag, true},
    {"Shader3DSkinPositionNormalTexture", kSkinPositionNormalTextureVert, kPositionNormalTextureFrag, true},
};

}  // namespace reef
