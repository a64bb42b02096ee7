// The stand-in for the platform's keychain: a string store kept apart from the user defaults in a
// file readable by its owner only. It never logs a value.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/PlistStore.h"

namespace reef {

class SecureStore {
public:
    // File name of the store inside the settings folder.
    static constexpr const char* kFileName = "SecureStore.plist";

    // The store of this user, created on first use.
    static SecureStore* getInstance();
    // Drops the instance; the next getInstance reads the file again.
    static void destroyInstance();

    // Copies the string stored under the key into *value; false (value untouched) when absent.
    bool getString(const std::string& key, std::string* value) const;
    // Stores the string; false when it could not be written.
    bool setString(const std::string& key, const std::string& value);
    // Removes the key; false when the change could not be written.
    bool deleteString(const std::string& key);

    const std::string& getPath() const { return _store.getPath(); }

private:
    explicit SecureStore(std::string path);

    PlistStore _store;
};

}  // namespace reef
