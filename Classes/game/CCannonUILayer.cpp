/*
 * Creates the empty cannon UI layer: a nothrow allocation, `init`, then autorelease, or nullptr on
 * failure.
 */
#include "game/CCannonUILayer.h"

#include <new>

CCannonUILayer* CCannonUILayer::create()
{
    auto* layer = new (std::nothrow) CCannonUILayer();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}
