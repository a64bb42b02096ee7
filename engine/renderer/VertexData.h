// The attribute streams of a primitive: for each, the vertex buffer, offset and component layout.
#pragma once

#include "renderer/GL.h"
#include <vector>

namespace reef {

class VertexBuffer;

class VertexData {
public:
    struct Stream {
        const VertexBuffer* buffer = nullptr;
        int offset = 0;
        int size = 0;  // components
        GLenum type = GL_FLOAT;
        GLboolean normalize = GL_FALSE;
        int semantic = 0;  // the attribute location
    };

    void addStream(const Stream& stream) { _streams.push_back(stream); }
    const std::vector<Stream>& getStreams() const { return _streams; }

    // Enables exactly the streams' attribute arrays and points each at its buffer.
    void bindAttributes() const;

private:
    std::vector<Stream> _streams;
};

}  // namespace reef
