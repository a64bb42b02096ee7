// The root of a tree that the director runs: a window-sized node that renders its whole tree each frame.
#pragma once

#include "2d/Node.h"

namespace reef {

class Renderer;

class Scene : public Node {
public:
    static Scene* create();

    bool init() override;
    std::string getDescription() const override;

    // Visits the tree into render commands and lets the renderer draw them.
    void render(Renderer* renderer);

protected:
    Scene();
};

}  // namespace reef
