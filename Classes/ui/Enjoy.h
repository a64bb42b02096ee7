// The lobby's "room_index" button opens this: a second lobby, built exactly as the lobby is (with the
// bank password probe while one is due), in a scene of its own.
#pragma once

#include <new>

#include "2d/Scene.h"
#include "base/Macros.h"
#include "ui/RoomLayer.h"

class CEnjoy : public RoomLayer {
public:
    static constexpr const char* kSceneName = "CEnjoy";

    static reef::Scene* scene();
    REEF_CREATE_FUNC(CEnjoy)

    bool init() override;

protected:
    CEnjoy() = default;
};
