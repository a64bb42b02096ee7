// One stencil clipping layer, shared by clipping nodes and clipping layouts: it saves the GL stencil
// state, owns one bit of the stencil buffer while its clipper draws (a clipper nested in another takes
// the next bit up), and restores the state afterwards.
#pragma once

#include "renderer/GL.h"
namespace reef {

class StencilLayer {
public:
    // Bits a signed mask can name; a stencil buffer never has more.
    static constexpr int kMaxLayers = 31;

    // Takes the next bit and saves the state; clears the bit everywhere (sets it when inverted), then
    // lets the stencil's commands that follow write it wherever they draw, without colour. Nested
    // deeper than the stencil buffer has bits, the layer clips nothing (logged once per process):
    // its stencil draws nowhere and its content only within the enclosing layers.
    void begin(bool inverted);
    // From here on, pixels pass only where this bit and the bits of every enclosing layer are set.
    void test();
    // Restores the saved state and gives the bit back.
    void end();

private:
    // Writes the layer bit over the whole surface through a quad that never passes the test.
    static void clearLayer();

    GLboolean _savedStencilEnabled = GL_FALSE;
    GLuint _savedWriteMask = ~0u;
    GLenum _savedFunc = GL_ALWAYS;
    GLint _savedRef = 0;
    GLuint _savedValueMask = ~0u;
    GLenum _savedFail = GL_KEEP;
    GLenum _savedPassDepthFail = GL_KEEP;
    GLenum _savedPassDepthPass = GL_KEEP;
    GLboolean _savedDepthWriteMask = GL_TRUE;
    // This layer's bit and the bits of every enclosing layer.
    GLint _maskLayerAndBelow = 0;
    // No bit was left for this layer.
    bool _unclipped = false;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

}  // namespace reef
