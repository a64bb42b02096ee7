/*
 * Prepares the GL attribute arrays a primitive draws with: a bitmask of the streams' locations
 * enables them in one call, then each stream gets its buffer and layout.
 */
#include "renderer/VertexData.h"

#include <cstdint>

#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

namespace reef {

void VertexData::bindAttributes() const
{
    uint32_t flags = 0;
    for (const Stream& stream : _streams) {
        flags |= 1u << stream.semantic;
    }
    GL::enableVertexAttribs(flags);
    for (const Stream& stream : _streams) {
        // glVertexAttribPointer reads the currently bound GL_ARRAY_BUFFER, so the bind must come
        // first.
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->getBufferId());
        glVertexAttribPointer(static_cast<GLuint>(stream.semantic), stream.size, stream.type, stream.normalize,
                              stream.buffer->getStride(),
                              reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(stream.offset)));
    }
}

}  // namespace reef
