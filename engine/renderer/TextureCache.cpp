/*
 * Owns the process-wide map from full path to texture and the loader thread behind addImageAsync.
 * A request goes into the request queue; the loader takes it, waits until no decoded image is
 * outstanding, decodes the file unless it is already cached or waiting, and appends a result.
 * deliverLoadedImage, scheduled every frame while requests are pending, pops one result, makes and
 * caches the texture, calls back and lets the loader continue. Four mutexes keep the sleep flag,
 * the request queue, the result queue with its counters, and the texture map; the loader only
 * reads the map, and does so under its lock.
 */
#include "renderer/TextureCache.h"

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/String.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace reef {

namespace {

TextureCache* s_sharedTextureCache = nullptr;

// Room for one line of the debug listing (the last byte stays the terminator).
constexpr size_t kDumpLineBytes = 4096;
// Units for dumpDebugInfo: 8192 bits are 1024 bytes, one kilobyte.
constexpr unsigned int kBitsPerByte = 8;
constexpr unsigned int kBitsPerKilobyte = 8192;
constexpr float kBytesPerMegabyte = 1048576.0f;
constexpr unsigned int kBytesPerKilobyte = 1024;
// Decoded images, waiting for the main-thread poll or being uploaded by it, at which the loader
// waits before it decodes the next one.
constexpr int kMaxDecodedImages = 1;

// Hands the pages of freed decoded images back to the system. The allocator keeps a freed image's
// pages when it lies below other blocks, or when its size has raised the allocator's own trimming
// threshold (which grows with each large block freed), so a finished preload would otherwise leave
// the size of its largest images resident for the rest of the run.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

TextureCache* TextureCache::getInstance()
{
    if (s_sharedTextureCache == nullptr) {
        // With nothrow allocation a failed construction leaves the pointer null and the next call
        // tries again.
        s_sharedTextureCache = new (std::nothrow) TextureCache();
    }
    return s_sharedTextureCache;
}

void TextureCache::destroyInstance()
{
    if (s_sharedTextureCache != nullptr) {
        // The loader uses the cache, so it is stopped before the cache's reference is dropped.
        s_sharedTextureCache->stopLoadingThread();
        s_sharedTextureCache->release();
        s_sharedTextureCache = nullptr;
    }
}

TextureCache::TextureCache() { _textures.max_load_factor(1.0f); }

TextureCache::~TextureCache()
{
    stopLoadingThread();
    // Unscheduling first means the scheduler never calls into a destroyed cache; results still
    // queued have their images released but their callbacks never run.
    unschedulePoll();
    for (LoadResult& result : _resultQueue) {
        if (result.image != nullptr) {
            result.image->release();
        }
    }
    _resultQueue.clear();
    for (auto& entry : _textures) {
        entry.second->release();
    }
    _textures.clear();
    if (s_sharedTextureCache == this) {
        s_sharedTextureCache = nullptr;
    }
}

std::string TextureCache::getDescription() const
{
    return StringUtils::format("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

void TextureCache::insertTexture(const std::string& key, Texture2D* texture)
{
    std::lock_guard<std::mutex> lock(_texturesMutex);
    // emplace leaves an existing entry untouched, so every caller looks the key up before
    // inserting.
    _textures.emplace(key, texture);
}

void TextureCache::eraseTexture(std::unordered_map<std::string, Texture2D*>::iterator it)
{
    Texture2D* texture = it->second;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        _textures.erase(it);
    }
    // The release runs after the lock is dropped, so deleting the texture never happens while the
    // loader is kept out of the map.
    texture->release();
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    const auto found = _textures.find(fullPath);
    if (found != _textures.end()) {
        return found->second;
    }
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new (std::nothrow) Texture2D();
        if (texture != nullptr && texture->initWithImage(image)) {
            // Unlike addImageWithKey, the returned pointer carries no extra autoreleased
            // reference.
            insertTexture(fullPath, texture);  // the creation reference becomes the cache's
        } else {
            if (texture != nullptr) {
                texture->release();
            }
            texture = nullptr;
            log("TextureCache::addImage: could not make a texture of %s", fullPath.c_str());
        }
    } else {
        log("TextureCache::addImage: could not decode %s", fullPath.c_str());
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImageWithKey(Image* image, const std::string& key)
{
    // The lookup comes before the null check, so a null image still returns a texture already
    // cached under the key.
    const auto found = _textures.find(key);
    if (found != _textures.end()) {
        return found->second;
    }
    if (image == nullptr) {
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return nullptr;
    }
    // A texture that failed to initialise would draw nothing under a name others then share.
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    insertTexture(key, texture);
    texture->retain();
    // The map keeps the creation reference; the caller gets a second one that the autorelease pool
    // drops later.
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const auto found = _textures.find(fullPath);
    if (found != _textures.end()) {
        if (callback) {
            // A cached file is answered at once and never counted as pending.
            callback(found->second);
        }
        return;
    }

    if (!_loadingThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_sleepMutex);
            // Both flags are reset before a new loader starts; left set by an earlier stop, they
            // would make the new thread quit on its first empty queue or skip the upload wait.
            _needQuit = false;
        }
        {
            std::lock_guard<std::mutex> lock(_resultMutex);
            _drainRequested = false;
        }
        _loadingThread = std::thread(&TextureCache::loaderThreadMain, this);
    }

    if (_asyncRefCount == 0) {
        // Runs at the start of each batch of requests and again once its last request is answered.
        returnFreedMemory();
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        if (scheduler != nullptr) {
            scheduler->retain();
            _pollScheduler = scheduler;
            // Interval 0, not paused: the poll runs every frame until the last pending request is
            // answered.
            scheduler->schedule(REEF_SCHEDULE_SELECTOR(TextureCache::deliverLoadedImage), this, 0.0f, false);
        }
    }
    // Counts queued requests; the poll decrements it once per answered result.
    ++_asyncRefCount;

    // Pushing and notifying while holding the sleep lock, which the loader holds from its queue
    // check to its wait, keeps the wake-up from falling between the two.
    std::lock_guard<std::mutex> sleep(_sleepMutex);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(LoadRequest{fullPath, callback});
    }
    _sleepCondition.notify_one();
}

void TextureCache::loaderThreadMain()
{
    for (;;) {
        LoadRequest request;
        {
            std::unique_lock<std::mutex> sleep(_sleepMutex);
            bool taken = false;
            {
                std::lock_guard<std::mutex> lock(_requestMutex);
                if (!_requestQueue.empty()) {
                    request = std::move(_requestQueue.front());
                    _requestQueue.pop_front();
                    taken = true;
                }
            }
            if (!taken) {
                // The loader quits only on an empty queue, so every request queued before a stop
                // is still processed.
                if (_needQuit) {
                    break;
                }
                // A spurious wake just loops back to check the queue again.
                _sleepCondition.wait(sleep);
                continue;
            }
        }

        // Waits after the sleep lock is released, so addImageAsync can keep queuing while the
        // loader is blocked here.
        waitForDecodedImageUploaded();
        bool decode = true;
        {
            std::lock_guard<std::mutex> lock(_texturesMutex);
            decode = _textures.find(request.fullPath) == _textures.end();
        }
        if (decode) {
            std::lock_guard<std::mutex> lock(_resultMutex);
            for (const LoadResult& waiting : _resultQueue) {
                // A second request for a file whose decoded image is still waiting gets a result
                // with no image; the poll handles the first one, caches its texture, and then
                // finds the second's texture in the map.
                if (waiting.image != nullptr && waiting.request.fullPath == request.fullPath) {
                    decode = false;
                    break;
                }
            }
        }
        Image* image = nullptr;
        if (decode) {
            image = new (std::nothrow) Image();
            if (image != nullptr && !image->initWithImageFileThreadSafe(request.fullPath)) {
                image->release();
                image = nullptr;
            }
        }
        // A failed decode still answers the request, so that its caller hears of it and the poll ends.
        std::lock_guard<std::mutex> lock(_resultMutex);
        if (image != nullptr) {
            // Only real images count toward the limit; failed or skipped decodes never block the
            // loader.
            ++_decodedImages;
        }
        _resultQueue.push_back(LoadResult{std::move(request), image});
    }
}

void TextureCache::waitForDecodedImageUploaded()
{
    std::unique_lock<std::mutex> lock(_resultMutex);
    // The predicate absorbs spurious wakes; a drain lets the loader finish its queue while no poll
    // runs to release images.
    _imageUploaded.wait(lock, [this] { return _drainRequested || _decodedImages < kMaxDecodedImages; });
}

int TextureCache::getDecodedCount() const
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    // Failed and skipped results count too, since every request gets one.
    return static_cast<int>(_resultQueue.size());
}

bool TextureCache::isLoaderIdle() const
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    // Equal counts mean every pending request already has a result waiting.
    return _asyncRefCount == static_cast<int>(_resultQueue.size()) || _decodedImages >= kMaxDecodedImages;
}

void TextureCache::deliverLoadedImage(float /*dt*/)
{
    LoadResult result;
    {
        std::lock_guard<std::mutex> lock(_resultMutex);
        if (_resultQueue.empty()) {
            return;
        }
        result = std::move(_resultQueue.front());
        // The texture is made after the lock is released, so the loader can keep appending results
        // during the upload.
        _resultQueue.pop_front();
    }

    Texture2D* texture = nullptr;
    const auto found = _textures.find(result.request.fullPath);
    if (found != _textures.end()) {
        // No extra autoreleased reference here, unlike a texture just made below.
        texture = found->second;  // cached meanwhile: the map keeps its own
    } else if (result.image != nullptr) {
        auto* made = new (std::nothrow) Texture2D();
        if (made != nullptr && made->initWithImage(result.image)) {
            insertTexture(result.request.fullPath, made);
            made->retain();
            made->autorelease();
            texture = made;
        } else {
            if (made != nullptr) {
                made->release();
            }
            log("TextureCache: could not make a texture of %s", result.request.fullPath.c_str());
        }
    } else {
        log("TextureCache: could not decode %s", result.request.fullPath.c_str());
    }

    if (result.request.callback) {
        // The callback runs before the image is released and the loader woken.
        result.request.callback(texture);
    }
    if (result.image != nullptr) {
        result.image->release();
        std::lock_guard<std::mutex> lock(_resultMutex);
        // Dropping the count under the result lock and notifying lets a loader blocked in
        // waitForDecodedImageUploaded decode its next file.
        --_decodedImages;
        _imageUploaded.notify_one();
    }
    if (--_asyncRefCount == 0) {
        unschedulePoll();
        returnFreedMemory();
    }
}

void TextureCache::unschedulePoll()
{
    if (_pollScheduler != nullptr) {
        _pollScheduler->unschedule(REEF_SCHEDULE_SELECTOR(TextureCache::deliverLoadedImage), this);
        // Drops the reference taken on the scheduler when the poll was scheduled.
        _pollScheduler->release();
        _pollScheduler = nullptr;
    }
}

void TextureCache::dropAsyncCallback(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    // Returns before resolving the path when nothing waits. Only results already handed back by
    // the loader are searched; a request still in the request queue keeps its callback.
    if (_resultQueue.empty()) {
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    for (LoadResult& waiting : _resultQueue) {
        if (waiting.request.fullPath == fullPath) {
            waiting.request.callback = nullptr;
            return;
        }
    }
}

void TextureCache::dropAllAsyncCallbacks()
{
    std::lock_guard<std::mutex> lock(_resultMutex);
    for (LoadResult& waiting : _resultQueue) {
        // The results are still delivered and cached and still lower the pending count; only the
        // calls are dropped.
        waiting.request.callback = nullptr;
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        // A raw key such as a relative name is tried first, then its resolved full path.
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (found != _textures.end()) {
        eraseTexture(found);
    }
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return;
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            // The successor is taken before the erase invalidates the iterator; every key mapped
            // to the texture is removed, each releasing one reference.
            auto next = std::next(it);
            eraseTexture(it);
            it = next;
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    std::unordered_map<std::string, Texture2D*> old;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        // The map is emptied under the lock before any texture is released, so no release runs
        // while the lock is held.
        old.swap(_textures);
    }
    for (auto& entry : old) {
        entry.second->release();
    }
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the cache's own reference is the only one left.
        if (it->second->getReferenceCount() == 1) {
            auto next = std::next(it);
            eraseTexture(it);
            it = next;
        } else {
            ++it;
        }
    }
}

void TextureCache::stopLoadingThread()
{
    {
        std::lock_guard<std::mutex> lock(_resultMutex);
        // The drain is set first so a loader blocked waiting for an upload moves on; no poll may
        // come to release its image.
        _drainRequested = true;
        _imageUploaded.notify_one();
    }
    {
        std::lock_guard<std::mutex> sleep(_sleepMutex);
        _needQuit = true;
        _sleepCondition.notify_one();
    }
    if (_loadingThread.joinable()) {
        // Results the loader leaves behind stay queued for the poll or the destructor.
        _loadingThread.join();
    }
}

std::string TextureCache::dumpDebugInfo() const
{
    std::string out;
    char line[kDumpLineBytes];
    unsigned int count = 0;
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        const uint32_t w = static_cast<uint32_t>(texture->getPixelsWide());
        const uint32_t h = static_cast<uint32_t>(texture->getPixelsHigh());
        // 512 × 512 at 32 bpp gives 1,048,576 bytes; its line shows 32 × 512 × 512 / 8192 = 1024
        // KB, and the total line shows 1.00 MB.
        const uint32_t bytes = w * h * bpp / kBitsPerByte;
        totalBytes += bytes;
        ++count;
        // Zeroing the buffer and writing at most one byte short keeps the last byte a terminator.
        std::memset(line, 0, sizeof(line));
        std::snprintf(line, sizeof(line) - 1, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(w),
                      static_cast<unsigned long>(h), static_cast<long>(bpp),
                      static_cast<unsigned long>(bpp * w * h / kBitsPerKilobyte));
        out += line;
    }
    std::memset(line, 0, sizeof(line));
    std::snprintf(line, sizeof(line) - 1, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(count), static_cast<unsigned long>(totalBytes / kBytesPerKilobyte),
                  static_cast<double>(static_cast<float>(totalBytes) / kBytesPerMegabyte));
    out += line;
    return out;
}

}  // namespace reef
