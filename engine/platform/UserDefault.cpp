/*
 * Implements a settings store on a plist file in the config folder, with a legacy XML file in the
 * caches folder that is drained key by key. Every getter first looks for the key in the legacy
 * file; when the entry has text, the value is written to the plist store, the store is
 * synchronized, and only then is the entry deleted from the XML file. Every setter and delete
 * first strips the key's legacy entry, so an old XML value cannot come back later. The legacy path
 * is fixed by the first getInstance, and all instances share these file-scope statics.
 */
#include "platform/UserDefault.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxPaths.h"

namespace reef {

namespace {

// Created by getInstance with nothrow new, so it stays null when allocation fails; destroyInstance
// deletes it and sets it back to null.
UserDefault* s_userDefault = nullptr;
std::string s_legacyFilePath;
// Guards computeLegacyPath so the caches folder is asked only once; destroyInstance leaves the
// computed path in place.
bool s_legacyPathComputed = false;

void computeLegacyPath()
{
    if (!s_legacyPathComputed) {
        // The caches folder ends in "/" already.
        s_legacyFilePath = LinuxPaths::cachesDirectory() + UserDefault::kLegacyFileName;
        s_legacyPathComputed = true;
    }
}

// Finds the legacy entry named key. On success *doc owns the parsed document (the caller releases it
// through deleteNode or delete); on failure nothing stays allocated.
tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument** doc)
{
    *doc = nullptr;
    if (!key) {
        return nullptr;
    }
    // Only an existence check: the file is opened and closed at once and read later through
    // FileUtils, so a missing file means no parse and no legacy entries.
    FILE* fp = fopen(s_legacyFilePath.c_str(), "r");
    if (!fp) {
        return nullptr;
    }
    fclose(fp);

    auto* xmlDoc = new (std::nothrow) tinyxml2::XMLDocument();
    if (!xmlDoc) {
        return nullptr;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    // Without a FileUtils instance the content is empty, and that is handled like an unreadable
    // file.
    const std::string content = fileUtils ? fileUtils->getStringFromFile(s_legacyFilePath) : std::string();
    if (content.empty()) {
        log("can not read xml file");
        delete xmlDoc;
        return nullptr;
    }
    xmlDoc->Parse(content.c_str(), content.size());
    tinyxml2::XMLElement* root = xmlDoc->RootElement();
    if (!root) {
        log("read root node error");
        delete xmlDoc;
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        // Everything has been migrated: the file has nothing left to give.
        remove(s_legacyFilePath.c_str());
        delete xmlDoc;
        return nullptr;
    }
    // A linear search by element name; when several entries share the key, the first one wins.
    for (; node; node = node->NextSiblingElement()) {
        if (strcmp(node->Name(), key) == 0) {
            *doc = xmlDoc;
            return node;
        }
    }
    delete xmlDoc;
    return nullptr;
}

// Removes the entry, writes the legacy file back and releases the document.
void deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node)
{
    // A null node still frees doc, so callers can pass along whatever getXMLNodeForKey gave them.
    if (doc && node) {
        node->Parent()->DeleteChild(node);
        // The whole file is rewritten, in non-compact form, after every single removal.
        doc->SaveFile(s_legacyFilePath.c_str(), false);
    }
    delete doc;
}

// Removes a legacy entry of the key, if any; writes make the legacy value stale.
void removeLegacyEntry(const char* key)
{
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
    if (node) {
        deleteNode(doc, node);
    }
}

// The legacy entry's text when it has one; an entry without text is removed on the way.
bool takeLegacyText(const char* key, std::string* text, tinyxml2::XMLDocument** doc, tinyxml2::XMLElement** node)
{
    *node = getXMLNodeForKey(key, doc);
    // No entry: getXMLNodeForKey has already left *doc null, so the caller has nothing to release.
    if (!*node) {
        return false;
    }
    const tinyxml2::XMLNode* child = (*node)->FirstChild();
    // An entry such as an empty element has no value to migrate; dropping it here lets the getter
    // fall through to the plist store.
    if (!child) {
        deleteNode(*doc, *node);
        *doc = nullptr;
        *node = nullptr;
        return false;
    }
    const char* value = child->Value();
    *text = value ? value : "";
    return true;
}

// Converts a double to an int that saturates at the int range: NaN gives 0, out-of-range values
// stick at the nearest bound, and others truncate toward zero, e.g. 3e9 -> INT_MAX and -2.9 -> -2.
int clampToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// A stored number or text read the way the platform's number accessors read it; false for other kinds.
bool numberFromNode(plist_t node, double* number)
{
    if (!node) {
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        *number = static_cast<double>(static_cast<int64_t>(bits));
        return true;
    }
    case PLIST_REAL:
        plist_get_real_val(node, number);
        return true;
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        *number = flag ? 1.0 : 0.0;
        return true;
    }
    case PLIST_STRING:
        *number = atof(plist_get_string_ptr(node, nullptr));
        return true;
    default:
        return false;
    }
}

}  // namespace

UserDefault* UserDefault::getInstance()
{
    // Runs on every call, but the path is computed only the first time.
    computeLegacyPath();
    if (!s_userDefault) {
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getXMLFilePath()
{
    return s_legacyFilePath;
}

UserDefault::UserDefault() : _store(LinuxPaths::configDirectory() + kStoreFileName) {}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    std::string text;
    // A legacy text wins over the plist store. It is parsed with atoi, copied into the store and
    // flushed to disk before the XML entry is removed.
    if (takeLegacyText(key, &text, &doc, &node)) {
        const int value = atoi(text.c_str());
        setIntegerForKey(key, value);
        _store.synchronize();
        deleteNode(doc, node);
        return value;
    }
    if (!key) {
        return defaultValue;
    }
    plist_t object = _store.objectForKey(key);
    // A stored string is parsed directly with atoi rather than through a double, e.g. "42" -> 42;
    // other number kinds go through clampToInt.
    if (object && plist_get_node_type(object) == PLIST_STRING) {
        return atoi(plist_get_string_ptr(object, nullptr));
    }
    double number = 0.0;
    return numberFromNode(object, &number) ? clampToInt(number) : defaultValue;
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (!key) {
        return;
    }
    removeLegacyEntry(key);
    // Stored unsigned with the int's sign-extended bits; numberFromNode and getStringForKey turn
    // them back into a signed value.
    _store.setObject(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    // A float goes through the double getter, so legacy migration stores a real even for float
    // keys.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    std::string text;
    if (takeLegacyText(key, &text, &doc, &node)) {
        const double value = atof(text.c_str());
        _store.setObject(key, plist_new_real(value));
        _store.synchronize();
        deleteNode(doc, node);
        return value;
    }
    if (!key) {
        return defaultValue;
    }
    double number = 0.0;
    // Booleans read as 1.0 or 0.0 and strings through atof; any other node kind, or a missing key,
    // gives the default.
    return numberFromNode(_store.objectForKey(key), &number) ? number : defaultValue;
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    if (!key) {
        return;
    }
    removeLegacyEntry(key);
    _store.setObject(key, plist_new_real(static_cast<double>(value)));
}

std::string UserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* node = nullptr;
    std::string text;
    if (takeLegacyText(key, &text, &doc, &node)) {
        // The migrated text is written through setStringForKey, and the plist is flushed before
        // the XML entry goes.
        setStringForKey(key, text);
        _store.synchronize();
        deleteNode(doc, node);
        return text;
    }
    if (!key) {
        return defaultValue;
    }
    plist_t object = _store.objectForKey(key);
    if (!object) {
        return defaultValue;
    }
    // Numbers are rendered as text, so a key written as a number can be read as a string; booleans
    // and other kinds give the default.
    switch (plist_get_node_type(object)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(object, &length);
        return value ? std::string(value, static_cast<size_t>(length)) : defaultValue;
    }
    case PLIST_UINT: {
        uint64_t bits = 0;
        plist_get_uint_val(object, &bits);
        // Read as signed to match how setIntegerForKey stores negatives: a stored -5 reads as
        // "-5".
        return std::to_string(static_cast<int64_t>(bits));
    }
    case PLIST_REAL: {
        double number = 0.0;
        plist_get_real_val(object, &number);
        char buffer[32];
        // Seven significant digits: 0.1f stored as a double prints "0.1", and 1234567.8 prints
        // "1234568".
        snprintf(buffer, sizeof(buffer), "%.7g", number);
        return buffer;
    }
    default:
        return defaultValue;
    }
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (!key) {
        return;
    }
    removeLegacyEntry(key);
    _store.setObject(key, plist_new_string(value.c_str()));
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (!key) {
        return;
    }
    // The legacy entry must go too; otherwise the next getter would find it first and migrate it
    // back.
    removeLegacyEntry(key);
    _store.removeObject(key);
}

}  // namespace reef
