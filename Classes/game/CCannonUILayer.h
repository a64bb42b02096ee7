// The empty layer that the fish table keeps between the fish and the HUD as the parent of the
// bonus games and their score displays.
#pragma once

#include "2d/Layer.h"

class CCannonUILayer : public reef::Layer {
public:
    static CCannonUILayer* create();

private:
    CCannonUILayer() = default;
};
