/*
 * Brings the downloadable assets up to date before login. init only schedules handleMessage.
 * handleMessage builds the status label, then creates and retains the assets manager with the
 * download bounds from user defaults. It starts the update only when a local manifest is loaded,
 * and otherwise goes straight to login. The retained listener routes every manager event to
 * onUpdateEvent, which rewrites the label and then goes to login, retries the failed assets, or
 * schedules endGame. UpdateFailCount is global, so it counts across scene instances and is reset
 * only when the retry limit is passed.
 */
#include "ui/AssetsManagerExLoaderScene.h"

#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "base/Log.h"
#include "base/String.h"
#include "director/Director.h"
#include "extension/AssetsManagerEx.h"
#include "extension/EventAssetsManagerEx.h"
#include "extension/EventListenerAssetsManagerEx.h"
#include "handle/GameAssetConstants.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "ui/LoginLayer.h"
#include "handle/RangedSetting.h"
#include "ui/SceneFactory.h"
#include "ui/StartupFailure.h"

int32_t UpdateFailCount = 0;

namespace {

using Code = reef::extension::EventAssetsManagerEx::EventCode;

constexpr const char* kManifestFile = "project.manifest";
constexpr const char* kFirstText = "version check ...";
constexpr const char* kNoManifestText = "Fail to update assets, file no found.";
constexpr const char* kLocalManifestMissingText = "No local manifest file found, skip assets update.";
constexpr const char* kManifestFailedText = "Fail to download manifest file, update skipped.";
constexpr const char* kLogManifestFailed = "EventAssetsManagerEx::EventCode::ERROR_DOWNLOAD_MANIFEST | ERROR_PARSE_MANIFEST";
constexpr const char* kLogFinished = "EventAssetsManagerEx::EventCode::UPDATE_FINISHED | ALREADY_UP_TO_DATE";
constexpr const char* kLogErrorUpdating = "EventAssetsManagerEx::EventCode::ERROR_UPDATING";
constexpr const char* kLogUpdateFailed = "EventAssetsManagerEx::EventCode::UPDATE_FAILED";
constexpr const char* kLogDecompress = "EventAssetsManagerEx::EventCode::ERROR_DECOMPRESS";

// The bounds are set on the manager before update() runs, so the first downloads already obey
// them.
void applyDownloadBounds(reef::extension::AssetsManagerEx* manager)
{
    const AssetsManagerExLoaderScene::DownloadBounds bounds =
        AssetsManagerExLoaderScene::downloadBoundsFrom(reef::UserDefault::getInstance());
    manager->setMaxAssetBytes(bounds.maxAssetBytes);
    manager->setAssetLowSpeedFloor(bounds.floorBytesPerSecond, bounds.floorWindowSeconds);
}
}  // namespace

AssetsManagerExLoaderScene::DownloadBounds AssetsManagerExLoaderScene::downloadBoundsFrom(reef::UserDefault* defaults)
{
    using reef::extension::AssetsManagerEx;
    using reef::extension::Downloader;
    DownloadBounds bounds;
    // Whole bytes and seconds: what a setting gives is rounded down, never below 1.
    bounds.maxAssetBytes = static_cast<uint64_t>(RangedSetting::read(
        defaults, kMaxAssetBytesKey, static_cast<double>(AssetsManagerEx::kDefaultMaxAssetBytes), 1.0,
        static_cast<double>(AssetsManagerEx::kMaxMaxAssetBytes)));
    // The engine's defaults and largest values are passed as doubles, and the result is cast back
    // to long, which truncates.
    bounds.floorBytesPerSecond = static_cast<long>(
        RangedSetting::read(defaults, kFloorBytesKey, Downloader::kDefaultAssetFloorBytesPerSecond, 1.0,
                            Downloader::kMaxAssetFloorBytesPerSecond));
    bounds.floorWindowSeconds = static_cast<long>(
        RangedSetting::read(defaults, kFloorWindowKey, Downloader::kDefaultAssetFloorWindowSeconds, 1.0,
                            Downloader::kMaxAssetFloorWindowSeconds));
    return bounds;
}

reef::Scene* AssetsManagerExLoaderScene::scene() { return SceneFactory::holding<AssetsManagerExLoaderScene>("AssetsManagerExLoaderScene"); }

// Both pointers are retained in handleMessage. Either may still be null when the scene goes before
// handleMessage ran, when creation failed, or when no local manifest was loaded.
AssetsManagerExLoaderScene::~AssetsManagerExLoaderScene()
{
    if (_listener != nullptr) {
        _eventDispatcher->removeEventListener(_listener);
        _listener->release();
    }
    if (_manager != nullptr) {
        _manager->release();
    }
}

bool AssetsManagerExLoaderScene::init()
{
    if (!Layer::init()) {
        return false;
    }
    // The update starts from the scheduler, kStartDelaySeconds after init, and not inside init
    // itself.
    scheduleOnce(REEF_SCHEDULE_SELECTOR(AssetsManagerExLoaderScene::handleMessage), kStartDelaySeconds);
    return true;
}

void AssetsManagerExLoaderScene::setStatus(const std::string& text)
{
    _status = text;
    if (_label != nullptr) {
        _label->setString(text);
    }
}

void AssetsManagerExLoaderScene::handleMessage(float /*delay*/)
{
    reef::Director* director = reef::Director::getInstance();
    const reef::Size visible = director->getVisibleSize();
    const std::string manifestPath = std::string(kAssetPrefix) + kManifestFile;
    const std::string storagePath = reef::FileUtils::getInstance()->getWritablePath();
    reef::log("Storage path : %s", storagePath.c_str());

    // _status is set directly because the label does not exist yet.
    _status = kFirstText;
    _label = reef::Label::createWithSystemFont(kFirstText, kFontName, kLabelFontSize,
                                               reef::Size(kLabelWidth, kLabelHeight), reef::TextHAlignment::LEFT,
                                               reef::TextVAlignment::TOP);
    if (_label != nullptr) {
        _label->setAlignment(reef::TextHAlignment::CENTER, _label->getVerticalAlignment());
        _label->setPosition(reef::Vec2(visible.width / 2, visible.height / 2 + kLabelRaise));
        addChild(_label, 0, "progress");
    }

    // create may return null. Then the check below fails, and the scene shows the no-manifest text
    // and goes to login.
    _manager = reef::extension::AssetsManagerEx::create(manifestPath, storagePath);
    if (_manager != nullptr) {
        _manager->retain();
        applyDownloadBounds(_manager);
    }
    if (_manager != nullptr && _manager->getLocalManifest() != nullptr && _manager->getLocalManifest()->isLoaded()) {
        _listener = reef::extension::EventListenerAssetsManagerEx::create(
            _manager, [this](reef::extension::EventAssetsManagerEx* event) { onUpdateEvent(event); });
        // Kept by the scene as well: a failed start-up ends the director, whose dispatcher frees
        // its listeners before the scenes go, and the destructor still names this one.
        if (_listener != nullptr) {
            _listener->retain();
            director->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, kListenerPriority);
        }
        // The listener is registered before update() so that the events update() raises reach
        // onUpdateEvent.
        _manager->update();
    } else {
        setStatus(kNoManifestText);
        gotoLoginScene();
    }
}

void AssetsManagerExLoaderScene::onUpdateEvent(reef::extension::EventAssetsManagerEx* event)
{
    const Code code = event->getEventCode();
    switch (code) {
    // A missing local manifest skips the update instead of ending start-up.
    case Code::ERROR_LOCAL_MANIFEST_MISSING:
        setStatus(kLocalManifestMissingText);
        gotoLoginScene();
        break;
    case Code::ERROR_DOWNLOAD_MANIFEST:
    case Code::ERROR_PARSE_MANIFEST:
        reef::log("%s", kLogManifestFailed);
        setStatus(kManifestFailedText);
        // Manifest errors are fatal. The delay keeps the message on screen for kEndDelaySeconds
        // before endGame runs.
        scheduleOnce(REEF_SCHEDULE_SELECTOR(AssetsManagerExLoaderScene::endGame), kEndDelaySeconds);
        break;
    // These events carry no status of their own; progress comes through UPDATE_PROGRESS.
    case Code::NEW_VERSION_AVAILABLE:
    case Code::ASSET_DOWNLOADED:
        break;
    case Code::ALREADY_UP_TO_DATE:
    case Code::UPDATE_FINISHED:
        reef::log("%s", kLogFinished);
        reef::log("Update finished. %s", event->getMessage().c_str());
        gotoLoginScene();
        break;
    case Code::UPDATE_PROGRESS: {
        const std::string& assetId = event->getAssetId();
        const double percent = event->getPercent();
        if (assetId == reef::extension::AssetsManagerEx::VERSION_UNIT_ID) {
            // The percent sign is appended after formatting so that it never passes through the
            // format string. Example: asset "a.png" at 42.5 shows "a.png : 42.50%".
            setStatus(reef::StringUtils::format("Version file: %.2f", percent) + "%");
        } else if (assetId == reef::extension::AssetsManagerEx::MANIFEST_UNIT_ID) {
            setStatus(reef::StringUtils::format("Manifest file: %.2f", percent) + "%");
        } else {
            setStatus(reef::StringUtils::format("%s : %.2f", assetId.c_str(), percent) + "%");
            // Only the progress of individual assets is logged, not that of the version and
            // manifest files.
            reef::log("%s", _status.c_str());
        }
        break;
    }
    // Only the label changes here; the update is not ended at this event.
    case Code::ERROR_UPDATING:
        setStatus(reef::StringUtils::format("Asset %s : %s", event->getAssetId().c_str(), event->getMessage().c_str()));
        reef::log("%s", kLogErrorUpdating);
        break;
    case Code::UPDATE_FAILED:
        reef::log("%s", kLogUpdateFailed);
        setStatus(reef::StringUtils::format("Update failed. %s", event->getMessage().c_str()));
        // Example with kMaxUpdateRetries at 4: failures one to four each retry the failed assets.
        // The fifth makes the count 5, which is above 4, so the count is reset to 0 and start-up
        // ends.
        ++UpdateFailCount;
        if (UpdateFailCount > kMaxUpdateRetries) {
            UpdateFailCount = 0;
            scheduleOnce(REEF_SCHEDULE_SELECTOR(AssetsManagerExLoaderScene::endGame), kEndDelaySeconds);
        } else {
            // _manager is not null here, because events only come through the listener, which
            // handleMessage creates only for a non-null manager.
            _manager->downloadFailedAssets();
        }
        break;
    // A decompression error is fatal, like a manifest error.
    case Code::ERROR_DECOMPRESS:
        setStatus(event->getMessage());
        reef::log("%s", kLogDecompress);
        scheduleOnce(REEF_SCHEDULE_SELECTOR(AssetsManagerExLoaderScene::endGame), kEndDelaySeconds);
        break;
    default:
        break;
    }
}

void AssetsManagerExLoaderScene::gotoLoginScene() { reef::Director::getInstance()->replaceScene(LoginLayer::scene()); }

// endGame is only scheduled from onUpdateEvent, so _manager is set. _status holds the last text
// shown, which becomes the failure message.
void AssetsManagerExLoaderScene::endGame(float /*delay*/)
{
    // No later run resumes what this one gives up: nothing of the failed files stays.
    _manager->abandonFailedAssets();
    StartupFailure::fail("hot update: " + _status);
}
