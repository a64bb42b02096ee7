// A render command that draws itself through a callback, for nodes with GL work of their own.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace reef {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();

    using RenderCommand::init;
    // Stores only the global Z; 3D flag and depth stay as they were.
    void init(float globalZOrder);

    // Runs the callback when one is set.
    void execute();

    std::function<void()> func;
};

}  // namespace reef
