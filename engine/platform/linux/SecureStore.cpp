/*
 * Keeps one SecureStore per process, built lazily over the file kFileName in the owner-only
 * settings folder. Strings go in and out through the PlistStore it wraps.
 */
#include "platform/linux/SecureStore.h"

#include <new>
#include <utility>

#include "platform/linux/LinuxPaths.h"

namespace reef {

namespace {
SecureStore* s_sharedSecureStore = nullptr;
}

SecureStore* SecureStore::getInstance()
{
    if (!s_sharedSecureStore) {
        // std::nothrow makes a failed allocation return null, so callers must check the pointer.
        s_sharedSecureStore = new (std::nothrow) SecureStore(LinuxPaths::configDirectory() + kFileName);
    }
    return s_sharedSecureStore;
}

void SecureStore::destroyInstance()
{
    delete s_sharedSecureStore;
    s_sharedSecureStore = nullptr;
}

SecureStore::SecureStore(std::string path) : _store(std::move(path)) {}

bool SecureStore::getString(const std::string& key, std::string* value) const
{
    plist_t node = _store.objectForKey(key);
    // Keys that hold anything other than a string read as absent.
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return false;
    }
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text) {
        return false;
    }
    // The length comes from libplist rather than from searching for a NUL.
    value->assign(text, static_cast<size_t>(length));
    return true;
}

bool SecureStore::setString(const std::string& key, const std::string& value)
{
    // The new string node passes to the store, which owns it and writes the file.
    return _store.setObject(key, plist_new_string(value.c_str()));
}

bool SecureStore::deleteString(const std::string& key)
{
    return _store.removeObject(key);
}

}  // namespace reef
