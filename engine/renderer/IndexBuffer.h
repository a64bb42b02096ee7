// A GL index buffer as primitives see it: its id and whether it holds 16- or 32-bit indices.
#pragma once

#include "renderer/GL.h"
namespace reef {

class IndexBuffer {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    IndexBuffer(GLuint bufferId, IndexType type) : _bufferId(bufferId), _type(type) {}

    IndexType getIndexType() const { return _type; }
    int getIndexSize() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    GLuint getBufferId() const { return _bufferId; }

private:
    GLuint _bufferId;
    IndexType _type;
};

}  // namespace reef
