/*
 * Holds the installed host in one file-local pointer that get returns and set replaces, null until
 * set.
 */
#include "renderer/RenderHost.h"

namespace reef {

namespace {
RenderHost* s_host = nullptr;
}  // namespace

RenderHost* RenderHost::get()
{
    return s_host;
}

void RenderHost::set(RenderHost* host)
{
    s_host = host;
}

}  // namespace reef
