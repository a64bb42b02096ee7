#include "renderer/RenderCommand.h"

#include "renderer/RenderHost.h"

namespace reef {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalZOrder;
    if (flags & kFlagRender3D) {
        RenderHost* host = RenderHost::get();
        _depth = host ? host->getDepthInVisitingCamera(modelViewTransform) : 0.0f;
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

}  // namespace reef
