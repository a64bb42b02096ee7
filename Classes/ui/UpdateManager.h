// The server-list scene: an empty layer that fetches the server-list file from the download host and
// keeps its four values, then hands over to the hot-update scene. A fetch that fails ends start-up.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Macros.h"

namespace reef {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace reef

// The server list's values; written only by the server-list scene.
extern std::string ApkPackageUrl;
extern std::string IpaPackageUrl;
extern int32_t ApkPackageVersion;
extern int32_t IpaPackageVersion;

class UpdateManager : public reef::Layer {
public:
    // The download host the server list comes from, unless the environment variable names another
    // (an http or https address without a trailing slash).
    static constexpr const char* kDefaultDownloadHost = "http://127.0.0.1:8081";
    static constexpr const char* kDownloadHostVariable = "REEF_DOWNLOAD_HOST";
    static constexpr const char* kServerListPath = "/down/plov.txt";
    static constexpr const char* kRequestTag = "get ServerURL";
    // Delay between the reply and the hot-update scene, in seconds.
    static constexpr float kAssetsSceneDelaySeconds = 0.05f;

    // The setting ServerListUrl: the download host followed by the server-list path.
    static std::string serverListUrl();

    // A scene holding a new server-list layer under the child name "mainLayer".
    static reef::Scene* scene();
    REEF_CREATE_FUNC(UpdateManager)

    bool init() override;
    void requestServerList(const std::string& url);
    // The reply, on the main thread: a 2xx body is read, a 404 goes on without reading, anything
    // else (no connection, another status) is a failed start-up.
    void onServerListResponse(reef::network::HttpClient* client, reef::network::HttpResponse* response);
    void gotoAssetsScene(float delay);

    // Reads the four members of a server-list body into the globals; members that are missing or of
    // another type leave their global alone. False when the body is no JSON object.
    static bool readServerList(const std::string& body);
};
