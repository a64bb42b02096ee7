// A node that draws its children only where its stencil node has drawn (or only where it has not,
// when inverted), through the GL stencil buffer: one stencil bit per level of nesting, all GL work done
// by render commands in the renderer's order.
#pragma once

#include "2d/Node.h"
#include "2d/StencilLayer.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/GroupCommand.h"

namespace reef {

class ClippingNode : public Node {
public:
    static ClippingNode* create();

    ~ClippingNode() override;

    bool init() override;
    virtual bool initWithStencil(Node* stencil);

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    // Below 1, stencil pixels whose texture alpha is at or below the threshold do not count.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    // When set, the children are drawn where the stencil has not drawn.
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    virtual bool hasContent() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode();

    // Prepares this node's stencil layer and hands the alpha threshold to the alpha-test shader.
    void beginStencilLayer();
    static void setProgramRecursively(Node* node, GLProgram* program);

    Node* _stencil = nullptr;  // retained
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    bool _warnedNoStencil = false;

    StencilLayer _stencilLayer;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(ClippingNode)
};

}  // namespace reef
