/*
 * Keeps a dictionary tree loaded from its file in memory. Every set or remove of a key that is
 * present rewrites the whole file through PlistFile::writeXml.
 */
#include "platform/linux/PlistStore.h"

#include <utility>

namespace reef {

PlistStore::PlistStore(std::string path) : _path(std::move(path))
{
    _root = PlistFile::read(_path);
    // A missing, unreadable or non-dictionary file becomes an empty dictionary, so _root is always
    // a dictionary.
    if (!_root || plist_get_node_type(_root.get()) != PLIST_DICT) {
        _root.reset(plist_new_dict());
    }
}

plist_t PlistStore::objectForKey(const std::string& key) const
{
    return plist_dict_get_item(_root.get(), key.c_str());
}

bool PlistStore::setObject(const std::string& key, plist_t object)
{
    if (!object) {
        return false;
    }
    plist_dict_set_item(_root.get(), key.c_str(), object);
    return synchronize();
}

bool PlistStore::removeObject(const std::string& key)
{
    // Removing an absent key succeeds without touching the file.
    if (!objectForKey(key)) {
        return true;
    }
    plist_dict_remove_item(_root.get(), key.c_str());
    return synchronize();
}

bool PlistStore::synchronize()
{
    return PlistFile::writeXml(_root.get(), _path, kStoreFileMode);
}

}  // namespace reef
