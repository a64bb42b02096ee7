#include "2d/Scene.h"

#include <cstdio>
#include <new>

#include "base/Director.h"
#include "renderer/Renderer.h"

namespace reef {

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    char text[48];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

void Scene::render(Renderer* renderer)
{
    const Mat4& transform = getNodeToParentTransform();
    visit(renderer, transform, 0);
    if (renderer != nullptr) {
        renderer->render();
    }
}

}  // namespace reef
