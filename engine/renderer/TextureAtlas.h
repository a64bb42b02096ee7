// An array of textured quads of one texture with its 16-bit index array and GL buffers: nodes edit
// quads in place and the atlas uploads them (only when changed) and draws any run with one call.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "renderer/GL.h"

namespace reef {

class TextureAtlas : public Ref {
public:
    // 16-bit indices address this many quads; an atlas never holds more.
    static constexpr ssize_t MAX_CAPACITY = 16384;

    TextureAtlas() = default;
    ~TextureAtlas() override;

    // The texture is a GL texture name. False when the capacity is beyond MAX_CAPACITY or memory runs out.
    bool initWithTexture(GLuint textureName, ssize_t capacity);

    void updateQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    // Moves the quads from index up one slot; the caller guarantees room.
    void insertQuad(const V3F_C4B_T2F_Quad& quad, ssize_t index);
    void removeQuad(ssize_t index);
    // Forgets the quads in use; their memory and the dirty flag stay as they are.
    void removeAllQuads() { _totalQuads = 0; }
    void increaseTotalQuadsWith(ssize_t amount) { _totalQuads += amount; }
    // False (and nothing changed) beyond MAX_CAPACITY; false with an emptied atlas when memory runs out.
    bool resizeCapacity(ssize_t newCapacity);

    // Writable quads; marks the atlas dirty since the caller may write through them.
    V3F_C4B_T2F_Quad* getQuads();

    // Draws every quad in use. The caller has set program, uniforms and blending.
    void drawQuads();
    void drawQuadRange(ssize_t count, ssize_t start);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    GLuint getTextureName() const { return _textureName; }
    void setTextureName(GLuint textureName) { _textureName = textureName; }
    bool isDirty() const { return _dirty; }
    virtual std::string getDescription() const;

private:
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    void fillIndices();
    void createBuffersWithVAO();
    void uploadBuffers();

    std::vector<GLushort> _indices;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    GLuint _textureName = 0;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    bool _useVAO = false;
};

}  // namespace reef
