/*
 * Only sets the command type; every other member is inline.
 */
#include "renderer/QuadCommand.h"

namespace reef {

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

}  // namespace reef
