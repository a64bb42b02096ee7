// A drawable range of vertices (optionally indexed) of one GL primitive type.
#pragma once

#include "renderer/GL.h"
namespace reef {

class IndexBuffer;
class VertexData;

class Primitive {
public:
    Primitive(const VertexData* vertexData, const IndexBuffer* indexBuffer, GLenum type, int start, int count)
        : _vertexData(vertexData), _indices(indexBuffer), _start(start), _count(count), _type(type)
    {
    }

    // Binds the attributes and draws; nothing without vertex data. Buffer bindings end at 0.
    void draw() const;

    int getStart() const { return _start; }
    int getCount() const { return _count; }

private:
    const VertexData* _vertexData;
    const IndexBuffer* _indices;
    int _start;
    int _count;
    GLenum _type;
};

}  // namespace reef
