// The base of every unit of drawing work a node hands to the renderer: its kind, the global Z order
// and depth it is sorted by, and how it may be batched.
#pragma once

#include <cstdint>

namespace reef {

class Mat4;

class RenderCommand {
public:
    enum class Type : uint32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // Bit of the visit flags that asks for 3D rendering: depth then comes from the visiting camera.
    static constexpr uint32_t kFlagRender3D = 1u << 3;

    virtual ~RenderCommand() = default;

    // Stores the global Z; with the 3D flag, takes the depth of the transform in the visiting camera.
    // Inline: every drawn node calls it every frame.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
    {
        _globalOrder = globalZOrder;
        if ((flags & kFlagRender3D) != 0) {
            initDepth(modelViewTransform);
        } else {
            _is3D = false;
            _depth = 0.0f;
        }
    }

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;

private:
    void initDepth(const Mat4& modelViewTransform);
};

}  // namespace reef
