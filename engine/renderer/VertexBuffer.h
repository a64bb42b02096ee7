// A GL vertex buffer as primitives see it: its id and the bytes of one vertex.
#pragma once

#include "renderer/GL.h"
namespace reef {

class VertexBuffer {
public:
    VertexBuffer(GLuint bufferId, int sizePerVertex) : _bufferId(bufferId), _sizePerVertex(sizePerVertex) {}

    int getStride() const { return _sizePerVertex; }
    GLuint getBufferId() const { return _bufferId; }

private:
    GLuint _bufferId;
    int _sizePerVertex;
};

}  // namespace reef
