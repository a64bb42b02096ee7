/*
 * Keeps one manager, created on first call and never deleted, that replaces the running scene with
 * UpdateManager's scene.
 */
#include "ui/SceneManager.h"

#include "director/Director.h"
#include "ui/UpdateManager.h"

CSceneManager* CSceneManager::getInstance()
{
    static CSceneManager* instance = new CSceneManager();
    return instance;
}

void CSceneManager::gotoUpdateScene() { reef::Director::getInstance()->replaceScene(UpdateManager::scene()); }
