// The small persistent key/value store for settings and remembered logins. Values live in the
// platform's user defaults; keys still found in the legacy "UserDefault.xml" file are moved out of
// it on first use.
#pragma once

#include <string>

#include "platform/linux/PlistStore.h"

namespace reef {

class UserDefault {
public:
    // Name of the platform store's file inside the settings folder.
    static constexpr const char* kStoreFileName = "UserDefaults.plist";
    // Name of the legacy settings file inside the caches folder.
    static constexpr const char* kLegacyFileName = "UserDefault.xml";

    // The store, created on first use; the first call also fixes the legacy file's path.
    static UserDefault* getInstance();
    // Deletes the store object; the next getInstance reads the store file again.
    static void destroyInstance();
    // Path of the legacy file (empty before the first getInstance).
    static const std::string& getXMLFilePath();

    int getIntegerForKey(const char* key, int defaultValue = 0);
    void setIntegerForKey(const char* key, int value);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    void setFloatForKey(const char* key, float value);
    // The stored number read as a double, so that a whole number (stored as one or as a text) up to
    // 2^53 comes back exactly where a float would round it to 24 bits.
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);
    void setStringForKey(const char* key, const std::string& value);
    // Removes the key from the store (and from the legacy file when it is still there).
    void deleteValueForKey(const char* key);

private:
    UserDefault();

    PlistStore _store;
};

}  // namespace reef
