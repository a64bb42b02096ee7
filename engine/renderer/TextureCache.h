// One texture per image file, keyed by full path, shared by every node that names the file. Loads
// synchronously, or on one loader thread that decodes files while the main thread, polled once per
// frame, turns at most one decoded image per frame into a texture and calls the requester back. The
// loader decodes no further while a decoded image waits for the poll or is being uploaded: a decoded
// sheet is as large as its texture, and a loader running ahead would hold every queued one at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"

namespace reef {

class Image;
class Scheduler;
class Texture2D;

class TextureCache : public Ref {
public:
    // Receives the texture, or null when the file could not be turned into one.
    using Callback = std::function<void(Texture2D*)>;

    struct LoadRequest {
        std::string fullPath;
        Callback callback;
    };
    struct LoadResult {
        LoadRequest request;
        Image* image = nullptr;  // null: not decoded (already cached, already waiting, or unreadable)
    };

    // The process-wide cache, made on first use.
    static TextureCache* getInstance();
    static TextureCache* getSharedInstance() { return getInstance(); }
    // Stops the loader thread (finishing what is queued) and releases the cache.
    static void destroyInstance();

    TextureCache();
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture of the file (not autoreleased: the cache holds it), or null.
    Texture2D* addImage(const std::string& path);
    // The texture cached under key, or a new one made from the image; null when the image cannot
    // become a texture.
    Texture2D* addImageWithKey(Image* image, const std::string& key);
    // The callback runs on the main thread: at once when the file is cached, else from the per-frame
    // poll, with null when the file could not be decoded.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Forgets the callback of the first decoded result waiting for this file.
    virtual void dropAsyncCallback(const std::string& path);
    virtual void dropAllAsyncCallbacks();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Releases the textures nobody but the cache holds.
    void removeUnusedTextures();

    // Lets the loader finish the queued requests, then waits for it to end. A later asynchronous
    // request starts a new loader.
    void stopLoadingThread();

    // One line per texture and a total line.
    std::string dumpDebugInfo() const;

    // Requests not yet answered on the main thread.
    int getPendingCount() const { return _asyncRefCount; }
    // Of those, the ones the loader has finished (decoded or failed), waiting for the poll.
    int getDecodedCount() const;
    // True when the loader can do nothing more before the next poll: every request is finished, or
    // a decoded image waits for the poll and the loader waits for it to be uploaded.
    bool isLoaderIdle() const;
    bool isLoaderRunning() const { return _loadingThread.joinable(); }

    // The main-thread poll: delivers at most one decoded result.
    void deliverLoadedImage(float dt);

private:
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void loaderThreadMain();
    void insertTexture(const std::string& key, Texture2D* texture);
    void eraseTexture(std::unordered_map<std::string, Texture2D*>::iterator it);
    void unschedulePoll();
    void waitForDecodedImageUploaded();

    std::thread _loadingThread;
    std::deque<LoadRequest> _requestQueue;
    std::deque<LoadResult> _resultQueue;
    std::mutex _requestMutex;
    mutable std::mutex _resultMutex;
    std::mutex _sleepMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;  // guarded by the sleep lock
    // Guarded by the result lock: decoded images not yet released by the poll; the loader waits on
    // the condition for it to fall, unless a stop asked it to drain its queue without waiting.
    int _decodedImages = 0;
    std::condition_variable _imageUploaded;
    bool _drainRequested = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::mutex _texturesMutex;
    Scheduler* _pollScheduler = nullptr;  // retained while the poll is scheduled
};

}  // namespace reef
