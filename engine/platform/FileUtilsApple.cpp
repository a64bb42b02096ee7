/*
 * Resolves asset names to files, builds the shared instance, and converts property lists to and
 * from engine Values. Absolute paths are tested directly with LinuxPaths. Relative names are split
 * into folder and file and looked up as resources. Reading parses a root node with PlistFile and
 * walks it through valueFromPlistNode, which recurses into dictionaries and arrays and reports
 * through a flag whether a node had a counterpart. Writing goes the other way: plistNodeFromValue
 * and addEntries build nodes, drop what a property list cannot hold, and writeXml stores the tree.
 */
#include "platform/FileUtilsApple.h"

#include <cstdint>
#include <new>

#include "base/UTFConversion.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/PlistFile.h"

namespace reef {

namespace {

// Declared ahead because the readers and writers call each other recursively: a dictionary node
// holds values, and those values can hold dictionaries.
Value valueFromPlistNode(plist_t node, bool* converted);
void addEntries(plist_t dict, const ValueMap& map);

// Fills a map from a dictionary node; entries with no engine counterpart (data, date) are skipped.
ValueMap mapFromPlistDict(plist_t dict)
{
    ValueMap map;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    // A null iterator means the dictionary could not be walked, so the map stays empty.
    if (!it) {
        return map;
    }
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(dict, it, &key, &item);
        // The walk ends when no item comes back; the key is freed on this path too, as on every
        // other one.
        if (!item) {
            free(key);
            break;
        }
        bool converted = false;
        Value value = valueFromPlistNode(item, &converted);
        // Data and date entries, and entries without a key, leave no trace in the map.
        if (converted && key) {
            map[key] = std::move(value);
        }
        free(key);
    }
    free(it);
    return map;
}

ValueVector vectorFromPlistArray(plist_t array)
{
    ValueVector vector;
    const uint32_t count = plist_array_get_size(array);
    // This is only an upper bound, since unconverted nodes are left out and the vector can end up
    // shorter.
    vector.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        bool converted = false;
        Value value = valueFromPlistNode(plist_array_get_item(array, i), &converted);
        if (converted) {
            vector.push_back(std::move(value));
        }
    }
    return vector;
}

Value valueFromPlistNode(plist_t node, bool* converted)
{
    *converted = true;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // Built from the reported length, so zero bytes inside the string are kept; a null pointer
        // gives "".
        return Value(text ? std::string(text, static_cast<size_t>(length)) : std::string());
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_REAL: {
        // The reader keeps every real as a double; that is how a stored float comes back too.
        double real = 0.0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_UINT: {
        // Integers are 32-bit in the engine: a wider one keeps its low 32 bits.
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // For example, 4294967301 (2^32 + 5) comes back as 5.
        return Value(static_cast<int>(static_cast<uint32_t>(bits)));
    }
    case PLIST_DICT:
        return Value(mapFromPlistDict(node));
    case PLIST_ARRAY:
        return Value(vectorFromPlistArray(node));
    default:
        *converted = false;
        return Value();
    }
}

// Property-list text must be UTF-8; keys and strings that are not are left out of the file.
bool isUtf8(const std::string& text)
{
    const auto* cursor = reinterpret_cast<const uint8_t*>(text.data());
    return utfIsLegalString8(&cursor, cursor + text.size());
}

// The node for a value, or null for what a property list cannot hold (none, byte, int-keyed map,
// text that is not UTF-8).
plist_t plistNodeFromValue(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::FLOAT:
        return plist_new_real(static_cast<double>(value.asFloat()));
    case Value::Type::DOUBLE:
        return plist_new_real(value.asDouble());
    case Value::Type::BOOLEAN:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::INTEGER:
        // A negative int is sign-extended first, so -1 is stored as 18446744073709551615.
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
    case Value::Type::STRING: {
        const std::string text = value.asString();
        // Null here makes the enclosing array or dictionary skip the value.
        return isUtf8(text) ? plist_new_string(text.c_str()) : nullptr;
    }
    case Value::Type::VECTOR: {
        plist_t array = plist_new_array();
        for (const auto& element : value.asValueVector()) {
            // Elements with no node are left out, so the written array can be shorter than the
            // vector.
            if (plist_t item = plistNodeFromValue(element)) {
                plist_array_append_item(array, item);
            }
        }
        return array;
    }
    case Value::Type::MAP: {
        plist_t dict = plist_new_dict();
        addEntries(dict, value.asValueMap());
        return dict;
    }
    default:
        return nullptr;
    }
}

void addEntries(plist_t dict, const ValueMap& map)
{
    for (const auto& entry : map) {
        // A key that is not UTF-8 drops its whole entry, even when the value could be written.
        if (!isUtf8(entry.first)) {
            continue;
        }
        if (plist_t item = plistNodeFromValue(entry.second)) {
            plist_dict_set_item(dict, entry.first.c_str(), item);
        }
    }
}

ValueMap mapFromRoot(const PlistPtr& root)
{
    // A missing root, or a root of another type such as an array, gives an empty map.
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return ValueMap();
    }
    return mapFromPlistDict(root.get());
}

}  // namespace

FileUtils* FileUtils::getInstance()
{
    if (!s_sharedFileUtils) {
        // With nothrow, an allocation failure yields null instead of an exception.
        s_sharedFileUtils = new (std::nothrow) FileUtilsApple();
        // A failed init leaves the pointer null, so the next call tries again from scratch.
        if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

FileUtilsApple::FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const
{
    return LinuxPaths::documentsDirectory();
}

bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const
{
    if (filePath.empty()) {
        return false;
    }
    if (filePath[0] == '/') {
        return LinuxPaths::fileExistsAtPath(filePath);
    }
    std::string path;
    std::string file = filePath;
    // For example, "ui/icons/a.png" splits into folder "ui/icons/" and file "a.png"; a name with
    // no slash keeps an empty folder.
    const size_t slash = filePath.find_last_of('/');
    if (slash != std::string::npos) {
        path = filePath.substr(0, slash + 1);
        file = filePath.substr(slash + 1);
    }
    return !LinuxPaths::pathForResource(file, path).empty();
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const
{
    if (!directory.empty() && directory[0] == '/') {
        // Plain concatenation, so the directory must end in "/". A missing file gives "", which
        // callers read as not found.
        const std::string fullPath = directory + filename;
        return LinuxPaths::fileExistsAtPath(fullPath) ? fullPath : std::string();
    }
    // A relative directory is resolved as a resource folder and gives "" when nothing is found.
    return LinuxPaths::pathForResource(filename, directory);
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename)
{
    // Resolved through the search paths and the alias dictionary; "" means no search path holds
    // the name.
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return ValueMap();
    }
    return mapFromRoot(PlistFile::read(fullPath));
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int filesize)
{
    // Null data or a size of zero or less returns empty without parsing.
    if (!filedata || filesize <= 0) {
        return ValueMap();
    }
    return mapFromRoot(PlistFile::parse(filedata, static_cast<size_t>(filesize)));
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return ValueVector();
    }
    PlistPtr root = PlistFile::read(fullPath);
    // The root must be an array; a file whose root is a dictionary gives an empty vector.
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) {
        return ValueVector();
    }
    return vectorFromPlistArray(root.get());
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    PlistPtr root(plist_new_dict());
    // Values a property list cannot hold are dropped silently, so the result reflects only whether
    // the XML write succeeded.
    addEntries(root.get(), dict);
    return PlistFile::writeXml(root.get(), fullPath, PlistFile::kDefaultFileMode);
}

}  // namespace reef
