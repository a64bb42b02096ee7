// What the renderer needs from the owner of the frame (the director): its matrix stacks, frame
// timing, window size and the camera visiting the scene. The owner installs itself with set();
// until one is installed the renderer draws with identity matrices, frame 0 and no culling.
#pragma once

#include <vector>

namespace reef {

class Mat4;
class Renderer;
class Size;
struct SceneLight;

class RenderHost {
public:
    // Matrix stack kinds of getMatrix.
    static constexpr int kModelView = 0;
    static constexpr int kProjection = 1;

    virtual ~RenderHost() = default;

    // Top of the model-view (0) or projection (1) stack.
    virtual const Mat4& getMatrix(int kind) const = 0;
    // Empties the matrix stacks and pushes one identity on each.
    virtual void resetMatrixStack() = 0;
    // Frames drawn since start-up.
    virtual unsigned int getTotalFrames() const = 0;
    // Seconds between frames.
    virtual double getAnimationInterval() const = 0;
    // Window size in points.
    virtual Size getWinSize() const = 0;
    // False while a camera other than the running scene's default camera visits; true otherwise.
    virtual bool isDefaultCameraVisiting() const = 0;
    // Depth of a transform in front of the visiting camera; 0 when no camera visits.
    virtual float getDepthInVisitingCamera(const Mat4& transform) const = 0;
    // The renderer of the frame; group commands take their queue ids from it.
    virtual Renderer* getRenderer() const = 0;
    // The running scene's lights, in order; empty without a scene.
    virtual const std::vector<SceneLight>& getSceneLights() const = 0;

    static RenderHost* get();
    // Installs the host (not owned); null removes it.
    static void set(RenderHost* host);
};

}  // namespace reef
