// The way from the recharge screens and their result layers back to the room list. The room list
// registers its scene maker here; until one is registered, leaving is logged and nothing changes.
#pragma once

#include <functional>

namespace reef {
class Scene;
}

class RoomSceneRoute {
public:
    using SceneMaker = std::function<reef::Scene*()>;

    static void setSceneMaker(SceneMaker maker);
    // Replaces the running scene with a new room-list scene; false when none could be made.
    static bool replaceWithRoomList();
};
