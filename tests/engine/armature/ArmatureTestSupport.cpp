/*
 * Produces the fixture files the armature tests read: a per-process scratch folder, raw byte
 * writes into it, and a converter from JSON text to the binary armature format. BinaryWriter walks
 * the parsed rapidjson tree depth first and fills four buffers: object descriptors, attribute
 * descriptors, 16-byte node records and NUL-terminated strings. It then lays them out in that
 * order behind an 88-byte header. Node slots are reserved before they are filled, so a parent can
 * record where its children start while recursion appends deeper nodes after them. Header words
 * give each area's start and the data size, plus the packed length when zlib compression is asked
 * for.
 */
#include "ArmatureTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <rapidjson/document.h>
#include <unistd.h>
#include <zlib.h>

#include "armature/ArmatureDataManager.h"

namespace armature {
namespace test {

const std::string& scratchDir()
{
    // The lambda runs once per process as a function-local static, so every caller shares one
    // folder; mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer from
    // data().
    static const std::string dir = [] {
        std::string pattern = "/tmp/reef_armature_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        return pattern + "/";
    }();
    return dir;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = scratchDir() + name;
    // Binary mode keeps bytes such as a byte-order mark or a zlib stream unchanged.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string toString(const std::vector<uint8_t>& bytes)
{
    // Copies every byte, NULs included, so binary buffers survive being passed around as strings.
    return std::string(bytes.begin(), bytes.end());
}

void resetRegistry()
{
    ArmatureDataManager::destroyInstance();
}

namespace {

// One 16-byte record per JSON node; -1 in an index means none, and for a scalar element childCount
// holds the JSON type instead of a count.
struct NodeRecord {
    int16_t objectIndex = -1;
    int16_t attributeIndex = -1;
    uint8_t childCount = 0;
    uint32_t valueOffset = 0;
    uint32_t childrenOffset = 0;
};

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    // Little-endian: v = 0x01020304 stores 04 03 02 01 at positions at to at + 3.
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

class BinaryWriter {
public:
    std::vector<uint8_t> write(const rapidjson::Value& root, bool compressed)
    {
        // Writing the NUL first means any record whose value offset stays 0 reads as the empty
        // text.
        _strings.push_back('\0');  // offset 0 is the empty text
        // The root takes slot 0, so its record sits at the very start of the node area.
        const size_t slot = reserve(1);
        fillElement(slot, root);

        std::vector<uint8_t> data;
        data.insert(data.end(), _objects.begin(), _objects.end());
        // Area starts are offsets inside the data block, not the file; the object area starts at 0
        // and so needs no header word.
        const uint32_t attributeArea = static_cast<uint32_t>(data.size());
        data.insert(data.end(), _attributes.begin(), _attributes.end());
        const uint32_t nodeArea = static_cast<uint32_t>(data.size());
        for (const NodeRecord& n : _nodes) {
            // Each record holds the object index in bytes 0-1, the attribute index in 2-3, the
            // child count in 4, the value offset in 8-11 and the children offset in 12-15, all
            // little-endian; bytes 5-7 stay zero.
            std::vector<uint8_t> bytes(16, 0);
            bytes[0] = static_cast<uint8_t>(n.objectIndex);
            bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(n.objectIndex) >> 8);
            bytes[2] = static_cast<uint8_t>(n.attributeIndex);
            bytes[3] = static_cast<uint8_t>(static_cast<uint16_t>(n.attributeIndex) >> 8);
            bytes[4] = n.childCount;
            put32(bytes, 8, n.valueOffset);
            put32(bytes, 12, n.childrenOffset);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        const uint32_t stringArea = static_cast<uint32_t>(data.size());
        data.insert(data.end(), _strings.begin(), _strings.end());

        std::vector<uint8_t> file(88, 0);
        // Offset 64 holds the uncompressed data size even when the stored block is compressed.
        put32(file, 64, static_cast<uint32_t>(data.size()));
        put32(file, 76, attributeArea);
        put32(file, 80, nodeArea);
        put32(file, 84, stringArea);
        if (compressed) {
            // compressBound gives the worst-case packed size; compress lowers length to the bytes
            // it actually wrote, and the buffer is cut to that.
            uLongf length = compressBound(data.size());
            std::vector<uint8_t> packed(length);
            compress(packed.data(), &length, data.data(), data.size());
            packed.resize(length);
            put32(file, 68, static_cast<uint32_t>(length));
            file.insert(file.end(), packed.begin(), packed.end());
        } else {
            file.insert(file.end(), data.begin(), data.end());
        }
        return file;
    }

private:
    // Appends count default records and returns the first one's index, so siblings reserved
    // together stay contiguous even though their own children are appended after them.
    size_t reserve(size_t count)
    {
        const size_t first = _nodes.size();
        _nodes.resize(first + count);
        return first;
    }

    // Strings are not shared: each call appends a new copy and returns where it starts.
    uint32_t text(const std::string& s)
    {
        const uint32_t offset = static_cast<uint32_t>(_strings.size());
        _strings.insert(_strings.end(), s.begin(), s.end());
        _strings.push_back('\0');
        return offset;
    }

    static int jsonType(const rapidjson::Value& v)
    {
        return static_cast<int>(v.GetType());
    }

    // Strings pass through, booleans become "1" or "0", ints are written in decimal and other
    // numbers with nine significant digits, enough to round-trip a float such as 0.5235988; null,
    // objects and arrays give empty text.
    std::string scalarText(const rapidjson::Value& v)
    {
        if (v.IsString()) {
            return v.GetString();
        }
        if (v.IsBool()) {
            return v.GetBool() ? "1" : "0";
        }
        if (v.IsInt()) {
            return std::to_string(v.GetInt());
        }
        if (v.IsNumber()) {
            char buffer[64];
            std::snprintf(buffer, sizeof(buffer), "%.9g", v.GetDouble());
            return buffer;
        }
        return std::string();
    }

    int16_t objectDescriptor(const rapidjson::Value& object)
    {
        // Taken before appending, so the first object is index 0, the second 1, each 12 bytes
        // long.
        const auto index = static_cast<int16_t>(_objects.size() / 12);
        const uint32_t attributeOffset = static_cast<uint32_t>(_attributes.size());
        // One 8-byte attribute per member, in member order: byte 0 holds a type tag built from the
        // value's JSON type, and bytes 4-7 hold the member name's string offset.
        for (const auto& m : object.GetObject()) {
            std::vector<uint8_t> descriptor(8, 0);
            descriptor[0] = static_cast<uint8_t>('N' + jsonType(m.value));
            put32(descriptor, 4, text(m.name.GetString()));
            _attributes.insert(_attributes.end(), descriptor.begin(), descriptor.end());
        }
        std::vector<uint8_t> descriptor(12, 0);
        put32(descriptor, 4, 0);
        // The object descriptor points at the first of its attributes; its bytes 4-7 stay zero.
        put32(descriptor, 8, attributeOffset);
        _objects.insert(_objects.end(), descriptor.begin(), descriptor.end());
        return index;
    }

    void fillChildrenOf(size_t slot, const rapidjson::Value& v)
    {
        if (v.IsObject()) {
            // The descriptor is registered before the children are reserved, so a nested object
            // met while filling members gets a later index.
            const int16_t descriptor = objectDescriptor(v);
            const size_t first = reserve(v.MemberCount());
            _nodes[slot].childCount = static_cast<uint8_t>(v.MemberCount());
            // Children offsets count from the node area in bytes: children starting at slot 5 give
            // 80.
            _nodes[slot].childrenOffset = static_cast<uint32_t>(first * 16);
            int16_t i = 0;
            for (const auto& m : v.GetObject()) {
                fillMember(first + static_cast<size_t>(i), descriptor, i, m.value);
                ++i;
            }
            // Only an element object, marked by fillElement with objectIndex 0 and no attribute,
            // takes its own descriptor; a member node keeps its container's index and its
            // attribute position.
            if (_nodes[slot].objectIndex >= 0 && _nodes[slot].attributeIndex < 0) {
                _nodes[slot].objectIndex = descriptor;
            }
        } else if (v.IsArray()) {
            const size_t first = reserve(v.Size());
            _nodes[slot].childCount = static_cast<uint8_t>(v.Size());
            _nodes[slot].childrenOffset = static_cast<uint32_t>(first * 16);
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                fillElement(first + i, v[i]);
            }
        }
    }

    void fillMember(size_t slot, int16_t container, int16_t attribute, const rapidjson::Value& v)
    {
        // A member records the object it belongs to, its position among that object's attributes
        // and its value as text, which is empty for objects and arrays.
        _nodes[slot].objectIndex = container;
        _nodes[slot].attributeIndex = attribute;
        _nodes[slot].valueOffset = text(scalarText(v));
        fillChildrenOf(slot, v);
    }

    void fillElement(size_t slot, const rapidjson::Value& v)
    {
        if (v.IsObject()) {
            _nodes[slot].objectIndex = 0;  // replaced by the object's own descriptor
            _nodes[slot].attributeIndex = -1;
            std::string own;
            // Only objects with both a displayType member and a string name carry that name as
            // their value text; other objects get empty text at a fresh offset.
            if (v.HasMember("displayType") && v.HasMember("name") && v["name"].IsString()) {
                own = v["name"].GetString();
            }
            _nodes[slot].valueOffset = text(own);
            fillChildrenOf(slot, v);
        } else if (v.IsArray()) {
            _nodes[slot].objectIndex = -1;
            _nodes[slot].attributeIndex = -1;
            fillChildrenOf(slot, v);
        } else {
            // A scalar array element has no object, attribute 0 and no children, and its child
            // count byte stores its JSON type.
            _nodes[slot].objectIndex = -1;
            _nodes[slot].attributeIndex = 0;
            _nodes[slot].childCount = static_cast<uint8_t>(jsonType(v));
            _nodes[slot].valueOffset = text(scalarText(v));
            _nodes[slot].childrenOffset = 0;
        }
    }

    std::vector<uint8_t> _objects;
    std::vector<uint8_t> _attributes;
    std::vector<NodeRecord> _nodes;
    std::vector<uint8_t> _strings;
};

}  // namespace

std::vector<uint8_t> binaryFromJson(const std::string& jsonText, bool compressed)
{
    rapidjson::Document document;
    document.Parse(jsonText.c_str());
    // Broken fixture JSON throws, failing the test at once instead of writing an empty tree.
    if (document.HasParseError()) {
        throw std::runtime_error("fixture JSON does not parse");
    }
    return BinaryWriter().write(document, compressed);
}

}  // namespace test
}  // namespace armature
