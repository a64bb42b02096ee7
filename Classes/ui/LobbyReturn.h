// The way back from a bank dialog or a lobby panel: the lobby registers the factory of its scene, and
// every close button replaces the running scene with a fresh lobby made by it.
#pragma once

#include "2d/Scene.h"

class LobbyReturn {
public:
    using SceneFactory = reef::Scene* (*)();

    // The lobby's scene factory; null forgets it.
    static void setLobbyScene(SceneFactory factory);
    // Replaces the running scene with a new lobby; false (logged) while no lobby is registered.
    static bool returnToLobby();
};
