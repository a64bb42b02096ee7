/*
 * Lenient lookups over parsed JSON. Every getter goes through member, which yields null for a
 * non-object root, an absent key or a JSON null, and each typed getter then falls back to the
 * caller's default when the value has another type. Index lookups check array bounds through
 * hasElement before indexing, and numbers are narrowed by toInt, which clamps instead of
 * overflowing. One shared instance serves all callers, and it holds no state.
 */
#include "armature/JsonAccess.h"

#include <cmath>
#include <limits>

namespace armature {

namespace {
// A present, non-null member, or null.
const rapidjson::Value* member(const rapidjson::Value& root, const char* key)
{
    if (!root.IsObject()) {
        return nullptr;
    }
    auto it = root.FindMember(key);
    if (it == root.MemberEnd() || it->value.IsNull()) {
        return nullptr;
    }
    return &it->value;
}
}  // namespace

JsonAccess* JsonAccess::getInstance()
{
    static JsonAccess instance;
    return &instance;
}

int JsonAccess::toInt(const rapidjson::Value& value)
{
    if (value.IsInt()) {
        return value.GetInt();
    }
    // Any non-int number lands here, because the getters check IsNumber first; fractions are
    // truncated toward zero, e.g. 3.7 gives 3 and -3.7 gives -3.
    const double number = value.GetDouble();
    if (std::isnan(number)) {
        return 0;
    }
    // Clamping before the cast keeps out-of-range doubles from an undefined conversion: 1e12 gives
    // INT_MAX.
    if (number >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (number <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(number);
}

const rapidjson::Value* JsonAccess::getSubValue(const rapidjson::Value& root, const char* key) const
{
    return member(root, key);
}

const rapidjson::Value* JsonAccess::getSubValue(const rapidjson::Value& root, const char* key, int index) const
{
    const rapidjson::Value* array = member(root, key);
    return array != nullptr ? getSubValue(*array, index) : nullptr;
}

const rapidjson::Value* JsonAccess::getSubValue(const rapidjson::Value& root, int index) const
{
    // Negative indices and non-arrays give null, so callers may pass any int.
    return hasElement(root, index) ? &root[static_cast<rapidjson::SizeType>(index)] : nullptr;
}

int JsonAccess::getInt(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* value = member(root, key);
    return value != nullptr && value->IsNumber() ? toInt(*value) : def;
}

float JsonAccess::getFloat(const rapidjson::Value& root, const char* key, float def) const
{
    const rapidjson::Value* value = member(root, key);
    return value != nullptr && value->IsNumber() ? static_cast<float>(value->GetDouble()) : def;
}

bool JsonAccess::getBool(const rapidjson::Value& root, const char* key, bool def) const
{
    const rapidjson::Value* value = member(root, key);
    if (value == nullptr) {
        return def;
    }
    // A present key holding anything but the literal true, such as 1 or "true", gives false rather
    // than the default.
    return value->IsTrue();
}

const char* JsonAccess::getString(const rapidjson::Value& root, const char* key, const char* def) const
{
    const rapidjson::Value* value = member(root, key);
    return value != nullptr && value->IsString() ? value->GetString() : def;
}

int JsonAccess::getArraySize(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* value = member(root, key);
    if (value == nullptr || !value->IsArray()) {
        return def;
    }
    const rapidjson::SizeType size = value->Size();
    // Clamped so that an array longer than INT_MAX still reports a usable positive count.
    return size > static_cast<rapidjson::SizeType>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                    : static_cast<int>(size);
}

float JsonAccess::getFloatAt(const rapidjson::Value& root, const char* key, int index, float def) const
{
    const rapidjson::Value* value = getSubValue(root, key, index);
    // A non-number element, or an index past the end, gives the default for that one slot only.
    return value != nullptr && value->IsNumber() ? static_cast<float>(value->GetDouble()) : def;
}

const char* JsonAccess::getStringAt(const rapidjson::Value& root, const char* key, int index, const char* def) const
{
    const rapidjson::Value* value = getSubValue(root, key, index);
    return value != nullptr && value->IsString() ? value->GetString() : def;
}

bool JsonAccess::hasMember(const rapidjson::Value& root, const char* key) const
{
    return root.IsObject() && root.HasMember(key);
}

bool JsonAccess::hasElement(const rapidjson::Value& root, int index) const
{
    return root.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < root.Size();
}

}  // namespace armature
