#include "extension/Downloader.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <openssl/evp.h>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace reef {
namespace extension {

namespace {

constexpr const char* kTempSuffix = ".temp";
// Only plain web transfers: a downloaded manifest must not make the client read local files or
// speak other protocols.
constexpr const char* kAllowedProtocols = "http,https";
// The resume probe asks for the whole file as a range, so that servers which support ranges
// answer 206 (asking for offset 0 through the resume option sends no Range header at all).
constexpr const char* kProbeRange = "0-";
constexpr long kHttpOk = 200;
constexpr long kHttpPartialContent = 206;
constexpr size_t kMd5HexLength = 32;
constexpr size_t kHashChunkBytes = 8192;
constexpr size_t kMaxMessageLength = 1024;

std::string format(const char* fmt, ...) REEF_FORMAT_PRINTF(1, 2);

std::string format(const char* fmt, ...)
{
    char buffer[kMaxMessageLength];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Every transfer thread, so that the application can stop and join them before the scheduler they
// post to goes away. Finished threads are joined when the next one starts.
struct TransferThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

struct TransferThreads {
    std::mutex mutex;
    std::vector<TransferThread> running;
};

// Never destroyed: threads may still be registered while the program's statics are torn down.
TransferThreads& transferThreads()
{
    static TransferThreads* threads = new TransferThreads();
    return *threads;
}

// True while stopAllTransfers() waits: every transfer aborts at its next progress call.
std::atomic<bool> s_stoppingTransfers{false};

// What new downloaders take as their file time-out.
std::atomic<int> s_defaultFileTimeout{Downloader::kDefaultFileTimeoutSeconds};

// Starts the body on a registered thread; throws std::system_error when no thread can be made.
void startTransferThread(std::function<void()> body)
{
    TransferThreads& threads = transferThreads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    for (auto it = threads.running.begin(); it != threads.running.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = threads.running.erase(it);
        } else {
            ++it;
        }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([body = std::move(body), finished]() mutable {
        body();
        body = nullptr;  // what the body holds goes before the thread counts as finished
        finished->store(true);
    });
    threads.running.push_back(TransferThread{std::move(thread), finished});
}

bool isMd5Text(const std::string& text)
{
    if (text.size() != kMd5HexLength) {
        return false;
    }
    for (char c : text) {
        if (!isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Lower-case hex MD5 of a file's bytes; empty when the file cannot be read.
std::string fileMd5(const std::string& path)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) {
        return std::string();
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    unsigned char chunk[kHashChunkBytes];
    size_t got = 0;
    while (ok && (got = fread(chunk, 1, sizeof(chunk), fp)) > 0) {
        ok = EVP_DigestUpdate(ctx, chunk, got) == 1;
    }
    ok = ok && !ferror(fp);
    fclose(fp);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        return std::string();
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// libcurl's result of a transfer, a stop at the file's byte bound named as the bound's own failure.
CURLcode resultOf(const Downloader::FileDescriptor& fDesc, CURLcode result)
{
    return fDesc.pastBound ? CURLE_FILESIZE_EXCEEDED : result;
}

void logNotTheFile(const std::string& url, long responseCode)
{
    reef::log("Downloader: %s was answered with HTTP status %ld, not the file", url.c_str(), responseCode);
}

void logPastBound(const std::string& url, uint64_t maxBytes)
{
    reef::log("Downloader: %s is larger than its bound of %llu bytes; its partial file is removed", url.c_str(),
              static_cast<unsigned long long>(maxBytes));
}

size_t discardCallback(void*, size_t size, size_t nmemb, void*)
{
    return size * nmemb;
}

// Whether a unit with a floor has brought fewer than its floor's bytes within a full window; starts
// the next window otherwise. libcurl's own low-speed rule (also set, which makes it call the
// progress function at least once a second) judges a momentary speed that any burst resets.
bool fellBelowFloor(Downloader::ProgressData& data, double nowDownloaded)
{
    if (data.floorBytes == 0) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!data.windowStarted) {
        data.windowStarted = true;
        data.windowStart = now;
        data.windowStartBytes = nowDownloaded;
        return false;
    }
    if (now - data.windowStart < std::chrono::seconds(data.floorWindowSeconds)) {
        return false;
    }
    if (nowDownloaded - data.windowStartBytes < static_cast<double>(data.floorBytes)) {
        return true;
    }
    data.windowStart = now;
    data.windowStartBytes = nowDownloaded;
    return false;
}

int downloadProgressFunc(void* userdata, curl_off_t totalToDownload, curl_off_t nowDownloaded, curl_off_t,
                         curl_off_t)
{
    auto* data = static_cast<Downloader::ProgressData*>(userdata);
    if (fellBelowFloor(*data, static_cast<double>(nowDownloaded))) {
        data->belowFloor = true;
        return 1;  // libcurl ends the transfer
    }
    if (data->total == 0) {
        data->total = static_cast<double>(totalToDownload);
    }
    const double now = static_cast<double>(nowDownloaded);
    if (data->downloaded != now) {
        data->downloaded = now;
        if (auto downloader = data->downloader.lock()) {
            downloader->notifyProgress(*data, static_cast<double>(totalToDownload), now);
        }
    }
    // Otherwise progress aborts a transfer only when the application stops every transfer.
    return s_stoppingTransfers.load() ? 1 : 0;
}

}  // namespace

void Downloader::stopAllTransfers()
{
    std::vector<TransferThread> running;
    {
        TransferThreads& threads = transferThreads();
        std::lock_guard<std::mutex> lock(threads.mutex);
        running.swap(threads.running);
    }
    s_stoppingTransfers.store(true);
    for (TransferThread& transfer : running) {
        transfer.thread.join();
    }
    s_stoppingTransfers.store(false);
}

size_t Downloader::transfersRunning()
{
    TransferThreads& threads = transferThreads();
    std::lock_guard<std::mutex> lock(threads.mutex);
    size_t running = 0;
    for (const TransferThread& transfer : threads.running) {
        running += transfer.finished->load() ? 0 : 1;
    }
    return running;
}

std::shared_ptr<Downloader> Downloader::create(Scheduler* scheduler)
{
    initCurlOnce();
    return std::shared_ptr<Downloader>(new (std::nothrow) Downloader(scheduler));
}

Downloader::Downloader(Scheduler* scheduler)
    : _scheduler(scheduler), _fileTimeout(s_defaultFileTimeout.load()), _fileUtils(FileUtils::getInstance())
{
}

Downloader::~Downloader() = default;

std::string Downloader::temporaryPathOf(const std::string& storagePath) { return storagePath + kTempSuffix; }

void Downloader::setConnectionTimeout(int timeout)
{
    if (timeout >= 0) {
        _connectionTimeout = timeout;
    }
}

void Downloader::setFileTimeout(int seconds)
{
    if (seconds >= 0) {
        _fileTimeout = seconds;
    }
}

void Downloader::setDefaultFileTimeout(int seconds)
{
    if (seconds >= 0) {
        s_defaultFileTimeout.store(seconds);
    }
}

int Downloader::getDefaultFileTimeout() { return s_defaultFileTimeout.load(); }

void Downloader::setAssetLowSpeedFloor(long bytesPerSecond, long windowSeconds)
{
    if (bytesPerSecond >= 1 && windowSeconds >= 1) {
        _assetFloorBytesPerSecond = bytesPerSecond;
        _assetFloorWindowSeconds = windowSeconds;
    }
}

size_t Downloader::writeToFileCallback(void* ptr, size_t size, size_t nmemb, void* userdata)
{
    auto* fDesc = static_cast<FileDescriptor*>(userdata);
    const size_t bytes = size * nmemb;
    // A host may send more than it announced, or never stop: the file ends at its bound.
    if (bytes > fDesc->maxBytes - fDesc->size) {
        fDesc->pastBound = true;
        return 0;  // libcurl ends the transfer
    }
    const size_t written = fwrite(ptr, 1, bytes, fDesc->fp);
    fDesc->size += written;
    return written;
}

void Downloader::notifyError(ErrorCode code, const std::string& message, const std::string& customId, int curlm,
                             int curle)
{
    Error error;
    error.code = code;
    error.curlm_code = curlm;
    error.curle_code = curle;
    error.message = message;
    error.customId = customId;
    std::weak_ptr<Downloader> weak = weak_from_this();
    _scheduler->performFunctionInMainThread([weak, error] {
        if (auto self = weak.lock()) {
            ErrorCallback callback = self->_onError;
            if (callback) {
                callback(error);
            }
        }
    });
}

void Downloader::notifyProgress(const ProgressData& data, double total, double downloaded)
{
    std::weak_ptr<Downloader> weak = weak_from_this();
    std::string url = data.url;
    std::string customId = data.customId;
    _scheduler->performFunctionInMainThread([weak, total, downloaded, url, customId] {
        if (auto self = weak.lock()) {
            ProgressCallback callback = self->_onProgress;
            if (callback) {
                callback(total, downloaded, url, customId);
            }
        }
    });
}

void Downloader::notifySuccess(const std::string& url, const std::string& storagePath, const std::string& customId)
{
    std::weak_ptr<Downloader> weak = weak_from_this();
    _scheduler->performFunctionInMainThread([weak, url, storagePath, customId] {
        if (auto self = weak.lock()) {
            SuccessCallback callback = self->_onSuccess;
            if (callback) {
                callback(url, storagePath, customId);
            }
        }
    });
}

void Downloader::prepareTransfer(const DownloadUnit& unit, FileDescriptor& fDesc, ProgressData& pData)
{
    pData.customId = unit.customId;
    pData.url = unit.srcUrl;
    pData.md5 = unit.md5;
    pData.downloader = weak_from_this();
    pData.downloaded = 0;
    pData.total = 0;
    fDesc.fp = nullptr;
    fDesc.maxBytes = unit.maxBytes;

    const size_t found = unit.storagePath.find_last_of("/\\");
    if (found == std::string::npos) {
        notifyError(ErrorCode::INVALID_TARGET, "Invalid url or filename not exist error: " + unit.srcUrl,
                    unit.customId);
        return;
    }
    pData.path = unit.storagePath.substr(0, found + 1);
    pData.name = unit.storagePath.substr(found + 1);

    const std::string outFileName = temporaryPathOf(unit.storagePath);
    // Downloads only ever land in the writable folder.
    if (!_fileUtils->isInsideWritablePath(outFileName, false)) {
        notifyError(ErrorCode::CANNOT_CREATE_FILE,
                    format("Can not create file %s: errno %d", outFileName.c_str(), EACCES), unit.customId);
        return;
    }
    // Temporary files are opened without following links: a link in place of one is removed, never
    // written through, truncated or appended to, and only a plain file is resumed.
    if (_supportResuming && unit.resumeDownload) {
        int64_t kept = 0;
        fDesc.fp = _fileUtils->openFileForWriting(outFileName, true, &kept);
        // A temporary file that already holds the whole bound is no base to resume from: a host sent
        // it more than the file may have, or there is nothing left to ask for.
        if (fDesc.fp && static_cast<uint64_t>(kept) >= unit.maxBytes) {
            fclose(fDesc.fp);
            fDesc.fp = nullptr;
        } else if (fDesc.fp) {
            fDesc.resumedBytes = fDesc.size = static_cast<uint64_t>(kept);
        }
    }
    if (!fDesc.fp) {
        fDesc.fp = _fileUtils->openFileForWriting(outFileName, false);
    }
    if (!fDesc.fp) {
        notifyError(ErrorCode::CANNOT_CREATE_FILE,
                    format("Can not create file %s: errno %d", outFileName.c_str(), errno), unit.customId);
    }
}

void Downloader::setCommonOptions(void* handle, FileDescriptor& fDesc, ProgressData& pData) const
{
    CURL* curl = static_cast<CURL*>(handle);
    curl_easy_setopt(curl, CURLOPT_URL, pData.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Downloader::writeToFileCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fDesc);
    // A larger announced size is refused before any of the body is written (0 would mean no bound;
    // the write callback holds that case).
    const uint64_t expected = fDesc.maxBytes - fDesc.resumedBytes;
    if (fDesc.maxBytes != kNoByteBound && expected > 0 &&
        expected <= static_cast<uint64_t>(std::numeric_limits<curl_off_t>::max())) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(expected));
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &downloadProgressFunc);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &pData);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    if (_connectionTimeout) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_connectionTimeout));
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
}

void Downloader::downloadAsync(const std::string& srcUrl, const std::string& storagePath,
                               const std::string& customId, uint64_t maxBytes)
{
    FileDescriptor fDesc;
    ProgressData pData;
    DownloadUnit unit;
    unit.srcUrl = srcUrl;
    unit.storagePath = storagePath;
    unit.customId = customId;
    unit.maxBytes = maxBytes;
    prepareTransfer(unit, fDesc, pData);
    if (!fDesc.fp) {
        return;
    }
    try {
        startTransferThread([self = shared_from_this(), srcUrl, customId, fDesc, pData] {
            self->download(srcUrl, customId, fDesc, pData);
        });
    } catch (const std::system_error&) {
        fclose(fDesc.fp);
        _fileUtils->removeFile(temporaryPathOf(storagePath));
        notifyError(ErrorCode::EASY_HANDLE_ERROR, "Unable to start the download thread", customId);
    }
}

void Downloader::download(const std::string& srcUrl, const std::string& customId, FileDescriptor fDesc,
                          ProgressData pData)
{
    const std::string tempName = pData.name + kTempSuffix;
    CURL* curl = curl_easy_init();
    if (!curl) {
        fclose(fDesc.fp);
        _fileUtils->removeFile(pData.path + tempName);
        notifyError(ErrorCode::EASY_HANDLE_ERROR, "Can not init curl with curl_easy_init", customId);
        return;
    }
    fDesc.curl = curl;
    setCommonOptions(curl, fDesc, pData);
    if (_fileTimeout > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_fileTimeout));
    }
    CURLcode res = resultOf(fDesc, curl_easy_perform(curl));
    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    fclose(fDesc.fp);
    curl_easy_cleanup(curl);
    // Anything but the file itself (a redirect, which a single transfer does not follow, an empty
    // 204, ...) is a failed download, not an empty file.
    if (res == CURLE_OK && responseCode != kHttpOk) {
        logNotTheFile(srcUrl, responseCode);
        res = CURLE_HTTP_RETURNED_ERROR;
    }

    if (res != CURLE_OK) {
        if (res == CURLE_FILESIZE_EXCEEDED) {
            logPastBound(srcUrl, fDesc.maxBytes);
        }
        _fileUtils->removeFile(pData.path + tempName);
        notifyError(ErrorCode::EASY_HANDLE_ERROR,
                    format("Unable to download file: [curl error]%s", curl_easy_strerror(res)), customId, 0, res);
        return;
    }
    // A file that cannot take its name is not reported as downloaded.
    if (!_fileUtils->renameFile(pData.path, tempName, pData.name)) {
        _fileUtils->removeFile(pData.path + tempName);
        notifyError(ErrorCode::CANNOT_CREATE_FILE,
                    format("Can not create file %s: errno %d", (pData.path + pData.name).c_str(), errno), customId);
        return;
    }
    notifySuccess(srcUrl, pData.path + pData.name, customId);
}

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId)
{
    try {
        startTransferThread([self = shared_from_this(), units, batchId] { self->batchDownloadSync(units, batchId); });
    } catch (const std::system_error&) {
        notifyError(ErrorCode::MULTI_HANDLE_ERROR, "Unable to start the download thread", "");
        notifySuccess("", "", batchId);
    }
}

void Downloader::batchDownloadSync(const DownloadUnits& units, const std::string& batchId)
{
    if (!units.empty()) {
        _supportResuming = false;
        _supportResuming = requestHeaderOnly(units.begin()->second.srcUrl);

        std::vector<const DownloadUnit*> group;
        for (const auto& entry : units) {
            group.push_back(&entry.second);
            if (group.size() == kMaxConcurrentTransfers) {
                downloadGroup(group);
                group.clear();
            }
        }
        if (!group.empty()) {
            downloadGroup(group);
        }
    }
    notifySuccess("", "", batchId);
    _supportResuming = false;
}

bool Downloader::requestHeaderOnly(const std::string& url) const
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_RANGE, kProbeRange);
    curl_easy_setopt(curl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardCallback);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (_connectionTimeout) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_connectionTimeout));
    }
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    if (_fileTimeout > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(_fileTimeout));
    }
    bool supported = false;
    if (curl_easy_perform(curl) == CURLE_OK) {
        long responseCode = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
        supported = responseCode == kHttpPartialContent;
    }
    curl_easy_cleanup(curl);
    return supported;
}

void Downloader::finishBatchTransfer(FileDescriptor& fDesc, ProgressData& pData, int curlResult, long responseCode)
{
    if (fDesc.fp) {
        fclose(fDesc.fp);
        fDesc.fp = nullptr;
    }
    const std::string tempName = pData.name + kTempSuffix;
    const CURLcode result = resultOf(fDesc, static_cast<CURLcode>(curlResult));
    if (result == CURLE_FILESIZE_EXCEEDED) {
        // More than the file may have: nothing of it is kept, not even to resume from.
        logPastBound(pData.url, fDesc.maxBytes);
        _fileUtils->removeFile(pData.path + tempName);
        notifyError(ErrorCode::TRANSFER_FAILED, "Unable to download file", pData.customId);
        return;
    }
    if (pData.belowFloor) {
        reef::log("Downloader: %s brought fewer than %llu bytes in %ld s, below its floor", pData.url.c_str(),
                  static_cast<unsigned long long>(pData.floorBytes), pData.floorWindowSeconds);
    }
    // A failed unit keeps its temporary file: a later run may resume from it.
    if (result != CURLE_OK) {
        notifyError(ErrorCode::TRANSFER_FAILED, "Unable to download file", pData.customId);
        return;
    }
    // The last answer (after the redirects a batch follows) must be the file, or the requested rest
    // of it: what else came is no file and no base to resume from.
    if (responseCode != (fDesc.resumedBytes > 0 ? kHttpPartialContent : kHttpOk)) {
        logNotTheFile(pData.url, responseCode);
        _fileUtils->removeFile(pData.path + tempName);
        notifyError(ErrorCode::TRANSFER_FAILED, "Unable to download file", pData.customId);
        return;
    }
    if (isMd5Text(pData.md5) && !equalsIgnoringCase(fileMd5(pData.path + tempName), pData.md5)) {
        // Wrong bytes are no base to resume from.
        _fileUtils->removeFile(pData.path + tempName);
        reef::log("Downloader: %s does not match its MD5 %s", pData.url.c_str(), pData.md5.c_str());
        notifyError(ErrorCode::TRANSFER_FAILED, "Unable to download file: MD5 mismatch", pData.customId);
        return;
    }
    if (!_fileUtils->renameFile(pData.path, tempName, pData.name)) {
        notifyError(ErrorCode::TRANSFER_FAILED, "Unable to download file", pData.customId);
        return;
    }
    notifySuccess(pData.url, pData.path + pData.name, pData.customId);
}

void Downloader::downloadGroup(const std::vector<const DownloadUnit*>& group)
{
    CURLM* multi = curl_multi_init();
    if (!multi) {
        for (const DownloadUnit* unit : group) {
            notifyError(ErrorCode::MULTI_HANDLE_ERROR, "Unable to continue the download process: [curl error]" +
                                                           std::string(curl_multi_strerror(CURLM_OUT_OF_MEMORY)),
                        unit->customId, CURLM_OUT_OF_MEMORY);
        }
        return;
    }
    // Whether each transfer of the group has been finished (reported), by position in the lists.
    std::vector<bool> finished;

    for (const DownloadUnit* unit : group) {
        auto* fDesc = new FileDescriptor();
        auto* pData = new ProgressData();
        prepareTransfer(*unit, *fDesc, *pData);
        if (!fDesc->fp) {
            delete fDesc;
            delete pData;
            continue;
        }
        CURL* curl = curl_easy_init();
        if (!curl) {
            fclose(fDesc->fp);
            delete fDesc;
            delete pData;
            notifyError(ErrorCode::EASY_HANDLE_ERROR, "Can not init curl with curl_easy_init", unit->customId);
            continue;
        }
        setCommonOptions(curl, *fDesc, *pData);
        pData->floorBytes =
            static_cast<uint64_t>(_assetFloorBytesPerSecond) * static_cast<uint64_t>(_assetFloorWindowSeconds);
        pData->floorWindowSeconds = _assetFloorWindowSeconds;
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, _assetFloorBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, _assetFloorWindowSeconds);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        if (fDesc->resumedBytes > 0) {
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(fDesc->resumedBytes));
        }
        curl_easy_setopt(curl, CURLOPT_PRIVATE, reinterpret_cast<void*>(_files.size()));
        const CURLMcode added = curl_multi_add_handle(multi, curl);
        if (added != CURLM_OK) {
            fclose(fDesc->fp);
            curl_easy_cleanup(curl);
            notifyError(ErrorCode::MULTI_HANDLE_ERROR,
                        format("Unable to add curl handler for %s: [curl error]%s", unit->customId.c_str(),
                               curl_multi_strerror(added)),
                        unit->customId, added);
            delete fDesc;
            delete pData;
            continue;
        }
        fDesc->curl = curl;
        _files.push_back(fDesc);
        _progDatas.push_back(pData);
        finished.push_back(false);
    }

    // Each transfer is settled as soon as libcurl reports it done, in completion order.
    auto collectDone = [this, multi, &finished] {
        int remaining = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &remaining)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            void* tag = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &tag);
            const size_t index = reinterpret_cast<size_t>(tag);
            if (index < finished.size() && !finished[index]) {
                finished[index] = true;
                long responseCode = 0;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &responseCode);
                finishBatchTransfer(*_files[index], *_progDatas[index], msg->data.result, responseCode);
            }
        }
    };

    int running = 0;
    CURLMcode code;
    do {
        code = curl_multi_perform(multi, &running);
    } while (code == CURLM_CALL_MULTI_PERFORM);
    if (code != CURLM_OK) {
        notifyError(ErrorCode::MULTI_HANDLE_ERROR,
                    format("Unable to continue the download process: [curl error]%s", curl_multi_strerror(code)), "",
                    code);
        running = 0;
    }
    collectDone();
    while (running > 0) {
        int activity = 0;
        if (curl_multi_wait(multi, nullptr, 0, kMultiWaitTimeoutMs, &activity) != CURLM_OK) {
            break;
        }
        do {
            code = curl_multi_perform(multi, &running);
        } while (code == CURLM_CALL_MULTI_PERFORM);
        if (code != CURLM_OK) {
            notifyError(ErrorCode::MULTI_HANDLE_ERROR,
                        format("Unable to continue the download process: [curl error]%s",
                               curl_multi_strerror(code)),
                        "", code);
        }
        collectDone();
    }

    // Transfers that never reported completion (the loop was cut short) failed.
    for (size_t i = 0; i < _files.size(); ++i) {
        if (!finished[i]) {
            finishBatchTransfer(*_files[i], *_progDatas[i], CURLE_PARTIAL_FILE, 0);
        }
        curl_multi_remove_handle(multi, _files[i]->curl);
        curl_easy_cleanup(static_cast<CURL*>(_files[i]->curl));
        delete _files[i];
        delete _progDatas[i];
    }
    curl_multi_cleanup(multi);
    _files.clear();
    _progDatas.clear();
}

}  // namespace extension
}  // namespace reef
