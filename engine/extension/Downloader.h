// Fetches files over HTTP for the assets manager: single files and batches of up to 20 concurrent
// transfers on threads of their own, each written to "<target>.temp" and renamed when complete, with
// every result handed back on the main thread through the scheduler.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace reef {

class FileUtils;
class Scheduler;

namespace extension {

class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    static constexpr uint64_t kNoByteBound = UINT64_MAX;

    enum class ErrorCode : int32_t {
        CANNOT_CREATE_FILE = 0,
        TRANSFER_FAILED = 1,
        MULTI_HANDLE_ERROR = 5,
        EASY_HANDLE_ERROR = 6,
        INVALID_TARGET = 7,
    };

    struct Error {
        ErrorCode code = ErrorCode::TRANSFER_FAILED;
        int curlm_code = 0;  // libcurl multi result, 0 when not applicable
        int curle_code = 0;  // libcurl easy result, 0 when not applicable
        std::string message;
        std::string customId;
    };

    struct DownloadUnit {
        std::string srcUrl;
        std::string storagePath;  // full path of the target file
        std::string customId;
        bool resumeDownload = false;  // append to an existing temporary file when the server allows
        // 32 hex characters: the finished file must have this MD5 before it replaces the target.
        // Anything else (usually empty) means no check.
        std::string md5;
        // The most bytes the file may have. A transfer that announces or brings more is stopped,
        // its partial file removed and the unit reported failed; a temporary file that already
        // holds this many bytes is not resumed.
        uint64_t maxBytes = kNoByteBound;
    };
    using DownloadUnits = std::unordered_map<std::string, DownloadUnit>;

    // The open output file and the libcurl easy handle of one transfer, with what the file holds
    // (a resumed file's bytes included) against the unit's bound.
    struct FileDescriptor {
        FILE* fp = nullptr;
        void* curl = nullptr;
        uint64_t resumedBytes = 0;  // already in the file when it was opened for appending
        uint64_t size = 0;
        uint64_t maxBytes = kNoByteBound;
        bool pastBound = false;  // the transfer was stopped for bringing more than maxBytes
    };

    struct ProgressData {
        std::weak_ptr<Downloader> downloader;
        std::string customId;
        std::string url;
        std::string path;  // folder, with its trailing separator
        std::string name;  // file name within the folder
        std::string md5;
        double downloaded = 0;
        double total = 0;  // announced size; 0 until known
        // A batch unit's low-speed floor: at least floorBytes must arrive within every window of
        // floorWindowSeconds, however they are spread over it (0: no floor). A window runs from the
        // transfer's first progress call, then from the end of the one before.
        uint64_t floorBytes = 0;
        long floorWindowSeconds = 0;
        bool windowStarted = false;
        std::chrono::steady_clock::time_point windowStart;
        double windowStartBytes = 0;
        bool belowFloor = false;  // the transfer was stopped for falling below its floor
    };

    using ErrorCallback = std::function<void(const Error&)>;
    using ProgressCallback =
        std::function<void(double total, double downloaded, const std::string& url, const std::string& customId)>;
    using SuccessCallback =
        std::function<void(const std::string& url, const std::string& storagePath, const std::string& customId)>;

    // Units of one batch run at most this many at once through one multi handle.
    static constexpr size_t kMaxConcurrentTransfers = 20;
    static constexpr int kDefaultConnectionTimeoutSeconds = 5;
    // Longest wait for activity on the multi handle.
    static constexpr int kMultiWaitTimeoutMs = 30000;
    // A transfer slower than kLowSpeedLimitBytes per second for kLowSpeedTimeSeconds is aborted.
    static constexpr long kLowSpeedLimitBytes = 1;
    static constexpr long kLowSpeedTimeSeconds = 5;
    // Batch units (asset files, which have no total time) are held to a floor instead: a unit that
    // brings fewer than floor x window bytes within a window fails, however it spreads them (a
    // burst now and then does not carry it over the gaps). A host that trickles an asset must then
    // send at least the floor, so the file's byte bound ends it within bound / floor. Up to 20
    // units share the link: 256 B/s each is 5 KiB/s in all, which a weak 2G data link still
    // carries; the 30 s window rides out a mobile link's stalls.
    static constexpr long kDefaultAssetFloorBytesPerSecond = 256;
    static constexpr long kDefaultAssetFloorWindowSeconds = 30;
    // The largest floor and window a setting may give: a megabyte a second asks more than a mobile
    // link gives, and a window of ten minutes is the longest a stalled asset may hold an update up
    // (a longer one would let a host send nothing for as long as it liked).
    static constexpr long kMaxAssetFloorBytesPerSecond = 1024 * 1024;
    static constexpr long kMaxAssetFloorWindowSeconds = 600;
    static constexpr long kMaxRedirects = 2;
    // The longest a single-file transfer (the version file, the manifest) or a batch's resume probe
    // may take in all: a peer that sends a byte now and then passes the low-speed rule for ever.
    // Batch units (asset files) have no total bound: their byte bound and low-speed floor end them.
    static constexpr int kDefaultFileTimeoutSeconds = 60;

    // Results are queued on this scheduler's main-thread queue, which must outlive every transfer
    // (the director's scheduler lives until the app ends).
    static std::shared_ptr<Downloader> create(Scheduler* scheduler);
    // Aborts every running transfer and waits until each transfer thread has ended, with its last
    // result posted. The application calls it at exit, before the director and its scheduler go;
    // it starts no transfer itself, so transfers started later run normally. Main thread only.
    static void stopAllTransfers();
    // Transfer threads that have not ended yet (each posts its last result before it ends).
    static size_t transfersRunning();
    ~Downloader();

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Where a file is written until it is complete: the storage path followed by ".temp".
    static std::string temporaryPathOf(const std::string& storagePath);

    // Negative values are ignored; 0 means libcurl's default.
    void setConnectionTimeout(int timeout);
    int getConnectionTimeout() const { return _connectionTimeout; }
    // The total bound of single-file transfers and resume probes, in seconds; negative values are
    // ignored, 0 sets no bound. A new downloader takes the process-wide default, which the
    // application may set at start-up (kDefaultFileTimeoutSeconds until then).
    void setFileTimeout(int seconds);
    int getFileTimeout() const { return _fileTimeout; }
    static void setDefaultFileTimeout(int seconds);
    static int getDefaultFileTimeout();

    // The low-speed floor of batch units: bytes per second over a window in seconds; values below 1
    // are ignored.
    void setAssetLowSpeedFloor(long bytesPerSecond, long windowSeconds);
    long getAssetFloorBytesPerSecond() const { return _assetFloorBytesPerSecond; }
    long getAssetFloorWindowSeconds() const { return _assetFloorWindowSeconds; }

    // One file of at most maxBytes bytes on a thread of its own (stopAllTransfers() can stop it);
    // returns at once.
    void downloadAsync(const std::string& srcUrl, const std::string& storagePath, const std::string& customId,
                       uint64_t maxBytes = kNoByteBound);
    // A batch (copied) on a thread of its own; returns at once.
    void batchDownloadAsync(const DownloadUnits& units, const std::string& batchId);
    // The same on the calling thread.
    void batchDownloadSync(const DownloadUnits& units, const std::string& batchId);

    // Assigned and cleared by the owner on the main thread; read there when a result arrives.
    ErrorCallback _onError;
    ProgressCallback _onProgress;
    SuccessCallback _onSuccess;

    // libcurl entry points; public because they are plain C callbacks.
    static size_t writeToFileCallback(void* ptr, size_t size, size_t nmemb, void* userdata);

    // Posting results to the main thread (used by the progress functions too).
    void notifyError(ErrorCode code, const std::string& message, const std::string& customId, int curlm = 0,
                     int curle = 0);
    void notifyProgress(const ProgressData& data, double total, double downloaded);
    void notifySuccess(const std::string& url, const std::string& storagePath, const std::string& customId);

private:
    explicit Downloader(Scheduler* scheduler);

    void prepareTransfer(const DownloadUnit& unit, FileDescriptor& fDesc, ProgressData& pData);
    void download(const std::string& srcUrl, const std::string& customId, FileDescriptor fDesc,
                  ProgressData pData);
    void downloadGroup(const std::vector<const DownloadUnit*>& group);
    bool requestHeaderOnly(const std::string& url) const;
    // Ends one batch transfer with libcurl's result and the HTTP status of its last answer: keeps the
    // file when it arrived whole as the file itself (and matches its MD5), else reports.
    void finishBatchTransfer(FileDescriptor& fDesc, ProgressData& pData, int curlResult, long responseCode);
    void setCommonOptions(void* curl, FileDescriptor& fDesc, ProgressData& pData) const;

    Scheduler* _scheduler = nullptr;
    int _connectionTimeout = kDefaultConnectionTimeoutSeconds;
    int _fileTimeout = kDefaultFileTimeoutSeconds;
    long _assetFloorBytesPerSecond = kDefaultAssetFloorBytesPerSecond;
    long _assetFloorWindowSeconds = kDefaultAssetFloorWindowSeconds;
    std::vector<FileDescriptor*> _files;
    std::vector<ProgressData*> _progDatas;
    FileUtils* _fileUtils = nullptr;
    bool _supportResuming = false;
};

}  // namespace extension
}  // namespace reef
