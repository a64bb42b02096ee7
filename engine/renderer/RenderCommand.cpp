#include "renderer/RenderCommand.h"

#include "renderer/RenderHost.h"

namespace reef {

// The 3D branch of init: depth comes from the visiting camera, or is 0 without a host.
void RenderCommand::initDepth(const Mat4& modelViewTransform)
{
    RenderHost* host = RenderHost::get();
    _depth = host ? host->getDepthInVisitingCamera(modelViewTransform) : 0.0f;
    _is3D = true;
}

}  // namespace reef
