// What the assets manager announces: progress, per-asset results and the outcome of an update.
#pragma once

#include <cstdint>
#include <string>

#include "base/EventCustom.h"

namespace reef {
namespace extension {

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
public:
    enum class EventCode : int32_t {
        ERROR_LOCAL_MANIFEST_MISSING = 0,
        ERROR_DOWNLOAD_MANIFEST = 1,
        ERROR_PARSE_MANIFEST = 2,
        NEW_VERSION_AVAILABLE = 3,
        ALREADY_UP_TO_DATE = 4,
        UPDATE_PROGRESS = 5,
        ASSET_DOWNLOADED = 6,
        ERROR_UPDATING = 7,
        UPDATE_FINISHED = 8,
        UPDATE_FAILED = 9,
        ERROR_DECOMPRESS = 10,
    };

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         float percentByFile = 0, const std::string& assetId = "", const std::string& message = "",
                         int curleCode = 0, int curlmCode = 0);
    ~EventAssetsManagerEx() override;

    EventCode getEventCode() const { return _code; }
    AssetsManagerEx* getManager() const { return _manager; }
    const std::string& getMessage() const { return _message; }
    const std::string& getAssetId() const { return _assetId; }
    int getCurlEasyCode() const { return _curleCode; }
    int getCurlMultiCode() const { return _curlmCode; }
    // Byte progress and finished units, in percent, at the moment the event was sent.
    float getPercent() const { return _percent; }
    float getFilePercent() const { return _percentByFile; }

private:
    EventCode _code;
    AssetsManagerEx* _manager;  // not owned
    std::string _message;
    std::string _assetId;
    int _curleCode;
    int _curlmCode;
    float _percent;
    float _percentByFile;
};

}  // namespace extension
}  // namespace reef
