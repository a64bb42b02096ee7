/*
 * Builds the loading screen from the kPictures table, and on entering drops the lobby's sprite
 * sheets and empties the texture, sprite-frame and director caches. A one-shot timer queues the
 * kImages pictures on the texture cache's asynchronous loader. Each answer reaches onImageLoaded,
 * which counts it, widens the fill sprite and, at the kImageCount-th answer, replaces the scene
 * with the game scene. The callbacks hold only a weak_ptr to m_answersWanted, which onExit
 * releases, so answers that arrive after the layer has left do nothing.
 */
#include "game/Longing.h"

#include <new>
#include <string>

#include "2d/ActionManager.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "director/Director.h"
#include "game/CGameScene.h"
#include "handle/GameAssetConstants.h"
#include "renderer/TextureCache.h"

using namespace reef;

namespace {

struct Picture {
    const char* name;
    const char* image;
    Vec2 anchor;
    Vec2 position;
    float scale;
};

// The screen, bottom to top; every picture at local z-order 0.
const Picture kPictures[] = {
    {"loading_bg", "scene/bg3.start", Vec2(0.5f, 0.5f), Vec2(640.0f, 360.0f), 1.0f},
    {"Loading_bar", "Waiting/Loading_bar.start", Vec2(0.5f, 0.5f), Vec2(640.0f, 360.0f), 1.0f},
    {Longing::kFillName, "Waiting/Loading_t.start", Vec2(0.0f, 0.0f), Vec2(465.0f, 349.0f), 1.0f},
    {"Waiting/Loading_title", "Waiting/Loading_title.start", Vec2(0.5f, 0.5f), Vec2(640.0f, 500.0f), 0.6f},
    {"loading", "Waiting/loading.start", Vec2(0.0f, 0.0f), Vec2(568.0f, 305.0f), 1.0f},
    {"biankuang", "Waiting/biankuang.start", Vec2(0.5f, 0.5f), Vec2(640.0f, 200.0f), 1.0f},
    {"Link", "Waiting/Link.start", Vec2(0.0f, 0.0f), Vec2(572.0f, 188.0f), 1.0f},
};

}  // namespace

const char* const Longing::kImages[kImageCount] = {
    "scene/bg0.start",  "scene/bg1.start",  "scene/bg2.start",  "scene/bg3.start",
    "scene/bg4.start",  "CathFish0.start",  "CathFish1.start",  "CathFish2.start",
    "CathFish3.start",  "CathFish4.start",  "CathFish5.start",  "scene/line.start",
};

const char* const Longing::kLobbySheets[kLobbySheetCount] = {"ui_btn.plist", "ui_btn1.plist", "ui_pay.plist",
                                                             "ui_alpha.plist"};

Scene* Longing::scene()
{
    Scene* scene = Scene::create();
    scene->setName(kSceneName);
    if (Longing* layer = Longing::create()) {
        scene->addChild(layer);
    }
    return scene;
}

Longing* Longing::create()
{
    auto* layer = new (std::nothrow) Longing();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->m_loadedCount = 0;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Longing::init()
{
    if (!Layer::init()) {
        return false;
    }
    for (const Picture& picture : kPictures) {
        // A picture that fails to load becomes an empty sprite, so every row still yields a named
        // child and the fill lookup below still finds a sprite.
        Sprite* sprite = Sprite::create(assetPath(picture.image));
        if (sprite == nullptr) {
            log("Longing: the picture \"%s\" is missing", assetPath(picture.image).c_str());
            sprite = Sprite::create();
        }
        sprite->setAnchorPoint(picture.anchor);
        sprite->setPosition(picture.position);
        sprite->setScale(picture.scale);
        addChild(sprite, 0, picture.name);
    }
    // Found by name, so the kPictures row named kFillName must stay in the table.
    m_pProgressFill = dynamic_cast<Sprite*>(getChildByName(kFillName));
    // Nothing of the fill shows until the first picture has arrived.
    m_pProgressFill->setTextureRect(Rect(0.0f, 0.0f, 0.0f, 0.0f));
    scheduleOnce(REEF_SCHEDULE_SELECTOR(Longing::loadResources), kLoadDelaySeconds);
    return true;
}

void Longing::onEnter()
{
    Layer::onEnter();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The lobby sheets are dropped by file first; the blanket clears below then empty the caches
    // of everything else.
    for (const char* sheet : kLobbySheets) {
        frames->removeSpriteFramesFromFile(assetPath(sheet));
    }
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActions();
    TextureCache* textures = TextureCache::getInstance();
    textures->removeAllTextures();
    frames->removeSpriteFrames();
    director->purgeCachedData();
    frames->removeUnusedSpriteFrames();
    textures->removeUnusedTextures();
}

void Longing::onEnterTransitionDidFinish() {}

void Longing::onExit()
{
    // The layer holds the only owning pointer, so resetting it expires every weak copy the queued
    // callbacks captured.
    m_answersWanted.reset();
    Layer::onExit();
}

void Longing::loadResources(float /*dt*/)
{
    TextureCache* textures = TextureCache::getInstance();
    // Captured by value as a weak pointer, so a queued callback never keeps the flag alive by
    // itself.
    const std::weak_ptr<bool> wanted = m_answersWanted;
    for (const char* image : kImages) {
        // The callbacks outlive a scene replaced before they arrive: they only call a layer that is
        // still there.
        textures->addImageAsync(assetPath(image), [this, wanted](Texture2D* texture) {
            if (!wanted.expired()) {
                onImageLoaded(texture);
            }
        });
    }
}

void Longing::onImageLoaded(Texture2D* /*texture*/)
{
    // Every answer counts, a picture that could not be loaded too: the bar must reach its end.
    ++m_loadedCount;
    log("curReloadImgNum = %d", m_loadedCount);
    // The width grows in steps of kFillWidth / kFillFullAt: after 6 answers it is 6 / 11 × 350 ≈
    // 190.9 points, and after 11 it is the full 350.
    const float width = static_cast<float>(m_loadedCount) / kFillFullAt * kFillWidth;
    m_pProgressFill->setTextureRect(Rect(0.0f, 0.0f, width, kFillHeight));
    // The test is equality, not at-least: only the answer that makes the count exactly kImageCount
    // hands over, so the scene is replaced once.
    if (m_loadedCount == kImageCount) {
        Director::getInstance()->replaceScene(CGameScene::createScene());
    }
}
