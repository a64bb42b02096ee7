// The hot-update scene: a line of text that follows the assets manager while it brings the
// downloadable assets up to date, then the login scene; after a fatal update error the text stays
// four seconds and start-up fails.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Macros.h"

namespace reef {
class Label;
class UserDefault;
namespace extension {
class AssetsManagerEx;
class EventAssetsManagerEx;
class EventListenerAssetsManagerEx;
}  // namespace extension
}  // namespace reef

// UPDATE_FAILED events counted by the hot-update scene; main thread only.
extern int32_t UpdateFailCount;

class AssetsManagerExLoaderScene : public reef::Layer {
public:
    // Delay between the layer's init and the start of the update, in seconds.
    static constexpr float kStartDelaySeconds = 0.05f;
    // How long a fatal message stays before start-up ends, in seconds.
    static constexpr float kEndDelaySeconds = 4.0f;
    // Failed updates retried; the one after them ends start-up.
    static constexpr int32_t kMaxUpdateRetries = 4;
    // The status label: font size and box, in points, and its height above the centre.
    static constexpr float kLabelFontSize = 40.0f;
    static constexpr float kLabelWidth = 720.0f;
    static constexpr float kLabelHeight = 100.0f;
    static constexpr float kLabelRaise = 50.0f;
    // The listener's fixed priority with the director's event dispatcher.
    static constexpr int kListenerPriority = 1;
    // User defaults that bound the asset downloads: the most bytes of an asset file (a size its
    // manifest gives can only lower it), and the low-speed floor of asset files (bytes per second
    // over a window in seconds). Read as ranges: missing, not positive or not a number gives the
    // engine's default, anything else is clamped to 1 .. the engine's largest value.
    static constexpr const char* kMaxAssetBytesKey = "HotUpdateMaxAssetBytes";
    static constexpr const char* kFloorBytesKey = "HotUpdateFloorBytesPerSecond";
    static constexpr const char* kFloorWindowKey = "HotUpdateFloorWindowSeconds";

    struct DownloadBounds {
        uint64_t maxAssetBytes = 0;
        long floorBytesPerSecond = 0;
        long floorWindowSeconds = 0;
    };
    // The bounds the user defaults give (the engine's defaults without a store).
    static DownloadBounds downloadBoundsFrom(reef::UserDefault* defaults);

    // A scene holding a new hot-update layer under the child name "mainLayer".
    static reef::Scene* scene();
    REEF_CREATE_FUNC(AssetsManagerExLoaderScene)

    ~AssetsManagerExLoaderScene() override;
    bool init() override;
    // Starts the hot update; the delay is not used.
    void handleMessage(float delay);
    void onUpdateEvent(reef::extension::EventAssetsManagerEx* event);
    // Ends start-up as failed with the message on the label, removing the partial files the update
    // kept for resuming.
    void endGame(float delay);

    reef::Label* getStatusLabel() const { return _label; }
    reef::extension::AssetsManagerEx* getAssetsManager() const { return _manager; }

private:
    void setStatus(const std::string& text);
    void gotoLoginScene();

    reef::extension::AssetsManagerEx* _manager = nullptr;  // retained
    reef::Label* _label = nullptr;                         // child "progress"
    reef::extension::EventListenerAssetsManagerEx* _listener = nullptr;  // retained
    std::string _status;
};
