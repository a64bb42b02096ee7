/*
 * Keeps one lobby scene factory in a file-local pointer. returnToLobby builds a new scene from it
 * and replaces the running one, and it refuses, with a log, while no factory is set.
 */
#include "ui/LobbyReturn.h"

#include "base/Log.h"
#include "director/Director.h"

namespace {

LobbyReturn::SceneFactory lobbyScene = nullptr;

}  // namespace

void LobbyReturn::setLobbyScene(SceneFactory factory) { lobbyScene = factory; }

bool LobbyReturn::returnToLobby()
{
    if (lobbyScene == nullptr) {
        reef::log("LobbyReturn: no lobby to return to");
        return false;
    }
    reef::Director::getInstance()->replaceScene(lobbyScene());
    return true;
}
