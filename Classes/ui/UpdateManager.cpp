/*
 * Builds the server-list address and fetches it as soon as the layer is initialised. The address
 * is the default host, or an http or https host named in the environment, plus the server-list
 * path. The layer is retained until the reply arrives. A failed transfer or an unexpected status
 * ends start-up through StartupFailure. A 2xx body is read into the globals, and both 2xx and 404
 * move on to the hot-update scene after a short delay.
 */
#include "ui/UpdateManager.h"

#include <cstdlib>
#include <memory>

#include "base/Log.h"
#include "director/Director.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "ui/AssetsManagerExLoaderScene.h"
#include "ui/SceneFactory.h"
#include "ui/StartupFailure.h"

namespace {

constexpr long kHttpOkFirst = 200;
constexpr long kHttpOkLast = 299;
// The one error status after which start-up goes on (a host without the file).
constexpr long kHttpNotFound = 404;
// References the finished request has while its reply is handed over: the client's and the response's.
constexpr unsigned kExpectedRequestReferences = 2;

bool isWebAddress(const std::string& text)
{
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

}  // namespace

std::string UpdateManager::serverListUrl()
{
    std::string host = kDefaultDownloadHost;
    const char* value = std::getenv(kDownloadHostVariable);
    if (value != nullptr && *value != '\0') {
        if (isWebAddress(value)) {
            host = value;
            while (!host.empty() && host.back() == '/') {
                host.pop_back();
            }
        } else {
            reef::log("UpdateManager: ignoring %s, not an http or https address", kDownloadHostVariable);
        }
    }
    return host + kServerListPath;
}

reef::Scene* UpdateManager::scene() { return SceneFactory::holding<UpdateManager>("UpdateManager"); }

bool UpdateManager::init()
{
    if (!Layer::init()) {
        return false;
    }
    requestServerList(serverListUrl());
    return true;
}

void UpdateManager::requestServerList(const std::string& url)
{
    auto* request = new reef::network::HttpRequest();
    request->setUrl(url);
    request->setRequestType(reef::network::HttpRequest::Type::GET);
    request->setTag(kRequestTag);
    // The client keeps the request and calls back after this layer may have been replaced: the
    // layer stays alive until then.
    retain();
    // The retain above is balanced by this deleter, which releases the layer when the last copy of
    // the callback holding keep is destroyed.
    std::shared_ptr<UpdateManager> keep(this, [](UpdateManager* layer) { layer->release(); });
    request->setResponseCallback([keep](reef::network::HttpClient* client, reef::network::HttpResponse* response) {
        keep->onServerListResponse(client, response);
    });
    reef::network::HttpClient::getInstance()->send(request);
    // Gives up the reference taken by new; from here the request lives only through references
    // held elsewhere.
    request->release();
}

void UpdateManager::onServerListResponse(reef::network::HttpClient* /*client*/,
                                         reef::network::HttpResponse* response)
{
    if (response == nullptr) {
        return;
    }
    reef::network::HttpRequest* request = response->getHttpRequest();
    // An empty tag is not logged.
    if (request != nullptr && request->getTag()[0] != '\0') {
        reef::log("%s completed", request->getTag());
    }
    const long code = response->getResponseCode();
    reef::log("response code: %ld", code);
    // A reply that did not succeed at all ends start-up, and the error buffer's text goes into the
    // message.
    if (!response->isSucceeded()) {
        StartupFailure::fail(std::string("server list unreachable: ") + response->getErrorBuffer());
        return;
    }
    // 204 reads the body, 404 skips reading but still goes on, and 500 or 301 end start-up.
    const bool ok = code >= kHttpOkFirst && code <= kHttpOkLast;
    if (!ok && code != kHttpNotFound) {
        StartupFailure::fail("server list answered with HTTP status " + std::to_string(code));
        return;
    }
    const std::vector<char>* data = response->getResponseData();
    const std::string body(data->begin(), data->end());
    reef::log("--------------------------------------------------%s", body.c_str());
    // A 404 body is only logged and never parsed; an unparsable 2xx body is logged and start-up
    // still goes on.
    if (ok && !readServerList(body)) {
        reef::log("UpdateManager: the server list is no JSON object; nothing read");
    }
    if (request != nullptr && request->getReferenceCount() != kExpectedRequestReferences) {
        reef::log("request ref count not 2, is %d", static_cast<int>(request->getReferenceCount()));
    }
    // Only the 2xx and 404 paths reach this line.
    scheduleOnce(REEF_SCHEDULE_SELECTOR(UpdateManager::gotoAssetsScene), kAssetsSceneDelaySeconds);
}

void UpdateManager::gotoAssetsScene(float /*delay*/)
{
    reef::Director::getInstance()->replaceScene(AssetsManagerExLoaderScene::scene());
}
