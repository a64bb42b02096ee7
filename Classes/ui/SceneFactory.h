// Every screen is a scene holding a new layer of its class at z-order 0 under one child name. The
// scene is named after the layer's class, which the client's scripts and its log use.
#pragma once

#include "2d/Scene.h"

struct SceneFactory {
    // The child name of the screens' layers.
    static constexpr const char* kMainLayerName = "mainLayer";

    // A new scene holding a new LayerType (made by LayerType::create()); an empty scene when the
    // layer cannot be made.
    template <typename LayerType>
    static reef::Scene* holding(const char* sceneName, const char* childName = kMainLayerName)
    {
        reef::Scene* scene = reef::Scene::create();
        scene->setName(sceneName);
        if (LayerType* layer = LayerType::create()) {
            scene->addChild(layer, 0, childName);
        }
        return scene;
    }
};
