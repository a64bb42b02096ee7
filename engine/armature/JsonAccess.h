// Getters over JSON values that return a caller-given default when a key is absent, null or of
// another type, so that a malformed armature file reads as defaults instead of failing.
#pragma once

#include <rapidjson/document.h>

namespace armature {

class JsonAccess {
public:
    static JsonAccess* getInstance();

    // root[key], or null when absent.
    const rapidjson::Value* getSubValue(const rapidjson::Value& root, const char* key) const;
    // Element `index` of root[key], or null.
    const rapidjson::Value* getSubValue(const rapidjson::Value& root, const char* key, int index) const;
    // Element `index` of `root`, or null.
    const rapidjson::Value* getSubValue(const rapidjson::Value& root, int index) const;

    int getInt(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloat(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for the literal true.
    bool getBool(const rapidjson::Value& root, const char* key, bool def = false) const;
    const char* getString(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArraySize(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatAt(const rapidjson::Value& root, const char* key, int index, float def = 0.0f) const;
    const char* getStringAt(const rapidjson::Value& root, const char* key, int index,
                            const char* def = nullptr) const;
    bool hasMember(const rapidjson::Value& root, const char* key) const;
    bool hasElement(const rapidjson::Value& root, int index) const;

    // A JSON number as an int: truncated and clamped into the int range.
    static int toInt(const rapidjson::Value& value);

private:
    JsonAccess() = default;
};

}  // namespace armature
