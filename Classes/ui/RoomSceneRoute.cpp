/*
 * Keeps one scene maker in a function-local static and, on leaving, replaces the running scene
 * with what it makes; an empty maker or a null scene is only logged.
 */
#include "ui/RoomSceneRoute.h"

#include <utility>

#include "base/Log.h"
#include "director/Director.h"

namespace {

RoomSceneRoute::SceneMaker& maker()
{
    static RoomSceneRoute::SceneMaker sceneMaker;
    return sceneMaker;
}

}  // namespace

void RoomSceneRoute::setSceneMaker(SceneMaker sceneMaker)
{
    maker() = std::move(sceneMaker);
}

bool RoomSceneRoute::replaceWithRoomList()
{
    reef::Scene* scene = maker() ? maker()() : nullptr;
    if (scene == nullptr) {
        reef::log("RoomSceneRoute: no room list to return to");
        return false;
    }
    reef::Director::getInstance()->replaceScene(scene);
    return true;
}
