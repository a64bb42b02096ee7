/*
 * Issues the GL draw for one primitive. With an index buffer, it draws _count indices starting
 * _start indices into the bound element buffer; start 6 with 16-bit indices gives byte offset 12,
 * and with 32-bit indices, 24. Without one, it draws _count vertices from vertex _start.
 */
#include "renderer/Primitive.h"

#include <cstdint>

#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

namespace reef {

void Primitive::draw() const
{
    if (!_vertexData) {
        return;
    }
    _vertexData->bindAttributes();
    if (_indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getBufferId());
        const bool wide = _indices->getIndexType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
        const uintptr_t offset = static_cast<uintptr_t>(_start) * static_cast<uintptr_t>(_indices->getIndexSize());
        glDrawElements(_type, _count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const GLvoid*>(offset));
    } else {
        glDrawArrays(_type, _start, _count);
    }
    // Both bindings are reset after either path.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace reef
