// The loading screen between the table chooser and the fish table: it frees what the lobby left in
// the caches, loads the game's twelve large pictures on the texture cache's loader thread, widens its
// bar as each arrives, and hands over to the game scene after the twelfth.
#pragma once

#include <cstdint>
#include <memory>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "handle/CMDCallback.h"

namespace reef {
class Sprite;
class Texture2D;
}  // namespace reef

class Longing : public reef::Layer, public CMDCallback {
public:
    static constexpr int kImageCount = 12;
    static const char* const kImages[kImageCount];
    // The lobby's sprite sheets, dropped as the screen enters.
    static constexpr int kLobbySheetCount = 4;
    static const char* const kLobbySheets[kLobbySheetCount];
    // The bar's fill: full width (points) reached at the eleventh picture, and its height.
    static constexpr float kFillWidth = 350.0f;
    static constexpr float kFillHeight = 24.0f;
    static constexpr float kFillFullAt = 11.0f;
    // Seconds from the screen's start to the queueing of the pictures.
    static constexpr float kLoadDelaySeconds = 0.1f;

    static constexpr const char* kSceneName = "Longing";
    static constexpr const char* kFillName = "Loading_t";

    // A scene named "Longing" holding a new loading layer.
    static reef::Scene* scene();
    static Longing* create();

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // The answers still to come are dropped: a layer that has gone must not be called.
    void onExit() override;

    // Queues the twelve pictures on the texture cache's loader thread.
    void loadResources(float dt);
    // One picture has been answered (null when it could not be loaded): counts it and widens the bar.
    void onImageLoaded(reef::Texture2D* texture);

    int32_t getLoadedCount() const { return m_loadedCount; }
    reef::Sprite* getProgressFill() const { return m_pProgressFill; }

protected:
    Longing() = default;

    int32_t m_loadedCount = 0;
    reef::Sprite* m_pProgressFill = nullptr;
    // Held only by the layer while it is on the screen: the texture callbacks run only while it lives.
    std::shared_ptr<bool> m_answersWanted = std::make_shared<bool>(true);
};
