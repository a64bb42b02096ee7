// The switch from the loading scene to the server-list scene; one instance, never destroyed.
#pragma once

class CSceneManager {
public:
    // Created on first use.
    static CSceneManager* getInstance();
    // Replaces the running scene with the server-list scene.
    void gotoUpdateScene();

private:
    CSceneManager() = default;
};
