/*
 * Wraps a callback as a render command that runs it on execute, with only the global Z set by
 * init.
 */
#include "renderer/CustomCommand.h"

namespace reef {

CustomCommand::CustomCommand()
{
    _type = Type::CUSTOM_COMMAND;
}

void CustomCommand::init(float globalZOrder)
{
    _globalOrder = globalZOrder;
}

void CustomCommand::execute()
{
    if (func) {
        func();
    }
}

}  // namespace reef
