/*
 * Reads a binary armature file: fixed header fields, then a data area that is either used in place
 * or zlib-decompressed into a buffer the loader owns, followed by bounds checks on the attribute,
 * node and string area offsets. After a successful load, every node, descriptor and string read is
 * checked against `_dataSize`; when loading fails, `_data` stays null, so each read returns an
 * empty result. A 16-byte node is read in one of four ways, chosen by which of its two indices is
 * non-negative. Both non-negative means a member value typed by its attribute descriptor; only the
 * object index means an object; only the attribute index means a value inside an array; neither
 * means an array. `getChildren` draws on a visit budget that `load` sets once.
 */
#include "armature/BinaryDataLoader.h"

#include <cstring>

#include <zlib.h>

namespace armature {

namespace {
// Header fields read by `load`, each a little-endian 32-bit word; the last ends at byte 88, which
// is exactly `kHeaderBytes`.
constexpr size_t kUncompressedLengthOffset = 64;
constexpr size_t kCompressedLengthOffset = 68;
constexpr size_t kAttributeAreaOffset = 76;
constexpr size_t kNodeAreaOffset = 80;
constexpr size_t kStringAreaOffset = 84;

// A node keeps two 16-bit indices, a count byte, and offsets at bytes 8 and 12. An object
// descriptor has its name at +4 and its attribute table at +8, and an attribute descriptor has its
// type character at +0 and its name at +4.
constexpr uint64_t kNodeBytes = 16;
constexpr uint64_t kObjectDescriptorBytes = 12;
constexpr uint64_t kAttributeDescriptorBytes = 8;

// Least significant byte first, so bytes 01 02 00 00 give 513; the caller must ensure four bytes
// are readable.
uint32_t littleEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The boolean types are decided by the value text: a leading '0' is false.
int booleanType(const std::string& text)
{
    // Only the first character counts, so "0" and "00" give kFalse and an empty string gives
    // kTrue.
    return !text.empty() && text[0] == '0' ? BinaryDataLoader::kFalse : BinaryDataLoader::kTrue;
}
}  // namespace

bool BinaryDataLoader::load(const unsigned char* bytes, size_t size)
{
    // Loads once: a second call returns the first outcome without looking at the new bytes.
    if (_loaded) {
        return _ok;
    }
    _loaded = true;
    // All header offsets lie inside the first 88 bytes, so a shorter input is rejected before any
    // of them is read.
    if (bytes == nullptr || size < kHeaderBytes) {
        return false;
    }
    const uint32_t uncompressedLength = littleEndian32(bytes + kUncompressedLengthOffset);
    const uint32_t compressedLength = littleEndian32(bytes + kCompressedLengthOffset);
    _attributeArea = littleEndian32(bytes + kAttributeAreaOffset);
    _nodeArea = littleEndian32(bytes + kNodeAreaOffset);
    _stringArea = littleEndian32(bytes + kStringAreaOffset);

    // Zero compressed length means the data area is stored raw after the header and points into
    // the caller's buffer.
    if (compressedLength == 0) {
        _data = bytes + kHeaderBytes;
        _dataSize = size - kHeaderBytes;
    } else {
        // The compressed length must fit in the input, and the declared size must be non-zero and
        // at most 64 MiB before anything is allocated.
        if (compressedLength > size - kHeaderBytes || uncompressedLength == 0 ||
            uncompressedLength > kMaxDataAreaBytes) {
            return false;
        }
        _decompressed.resize(uncompressedLength);
        uLongf produced = uncompressedLength;
        // The output must be exactly the declared length; a short result counts as damage, and the
        // buffer is freed.
        if (uncompress(_decompressed.data(), &produced, bytes + kHeaderBytes, compressedLength) != Z_OK ||
            produced != uncompressedLength) {
            _decompressed.clear();
            return false;
        }
        _data = _decompressed.data();
        _dataSize = _decompressed.size();
    }
    // The node area must hold at least the root node, and the other areas must start inside the
    // data. The checks use subtraction so they cannot overflow, and on failure `_data` is cleared
    // so that every later read yields nothing.
    if (_nodeArea > _dataSize || _dataSize - _nodeArea < kNodeBytes || _stringArea > _dataSize ||
        _attributeArea > _dataSize) {
        _data = nullptr;
        _dataSize = 0;
        return false;
    }
    // A faithful reader visits each node a few times at most (two passes over the root, two over each frame).
    constexpr uint64_t kVisitsPerNode = 4;
    // For example, a 1600-byte data area allows (100 + 1) * 4 = 404 children to be handed out by
    // `getChildren` over the loader's whole life.
    _nodesLeft = (_dataSize / kNodeBytes + 1) * kVisitsPerNode;
    _ok = true;
    return true;
}

bool BinaryDataLoader::readU32(uint64_t offset, uint32_t& out) const
{
    // Written as a subtraction so that `offset + 4` can never wrap.
    if (_data == nullptr || offset > _dataSize || _dataSize - offset < 4) {
        return false;
    }
    out = littleEndian32(_data + offset);
    return true;
}

BinaryDataNode BinaryDataLoader::readNode(uint64_t offset) const
{
    BinaryDataNode node;
    if (_data == nullptr || offset > _dataSize || _dataSize - offset < kNodeBytes) {
        return node;
    }
    const unsigned char* p = _data + offset;
    // Two little-endian 16-bit fields are reinterpreted as signed, so 0xFFFF reads as -1, the
    // "absent" marker; bytes 5 to 7 are never read.
    node.objectIndex = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    node.attributeIndex = static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
    node.childCount = p[4];
    node.valueOffset = littleEndian32(p + 8);
    node.childrenOffset = littleEndian32(p + 12);
    node.valid = true;
    return node;
}

BinaryDataNode BinaryDataLoader::getRootNode() const
{
    return _ok ? readNode(_nodeArea) : BinaryDataNode();
}

std::string BinaryDataLoader::readString(uint32_t offset) const
{
    // String offsets are relative to the string area; the 64-bit sum cannot wrap for any 32-bit
    // offset.
    const uint64_t start = static_cast<uint64_t>(_stringArea) + offset;
    if (_data == nullptr || start >= _dataSize) {
        return std::string();
    }
    const auto* begin = reinterpret_cast<const char*>(_data + start);
    // The search stops at the end of the data area, so a string with no terminator yields ""
    // instead of running past the buffer.
    const void* end = std::memchr(begin, '\0', _dataSize - start);
    if (end == nullptr) {
        return std::string();
    }
    return std::string(begin, static_cast<const char*>(end));
}

bool BinaryDataLoader::objectAttributeOffset(const BinaryDataNode& node, uint32_t& out) const
{
    // Object descriptors are indexed from the start of the data area, 12 bytes each; a negative
    // index is refused before the multiplication.
    return node.objectIndex >= 0 &&
           readU32(static_cast<uint64_t>(node.objectIndex) * kObjectDescriptorBytes + 8, out);
}

bool BinaryDataLoader::objectNameOffset(const BinaryDataNode& node, uint32_t& out) const
{
    return node.objectIndex >= 0 &&
           readU32(static_cast<uint64_t>(node.objectIndex) * kObjectDescriptorBytes + 4, out);
}

bool BinaryDataLoader::attributeNameOffset(const BinaryDataNode& node, uint32_t& out) const
{
    uint32_t attributes = 0;
    if (node.attributeIndex < 0 || !objectAttributeOffset(node, attributes)) {
        return false;
    }
    // Descriptor = attribute area + the object's table offset + index * 8. For example, 100 + 40 +
    // 2 * 8 = 156, with the name word at 160.
    const uint64_t descriptor = static_cast<uint64_t>(_attributeArea) + attributes +
                                static_cast<uint64_t>(node.attributeIndex) * kAttributeDescriptorBytes;
    return readU32(descriptor + 4, out);
}

char BinaryDataLoader::attributeTypeChar(const BinaryDataNode& node) const
{
    uint32_t attributes = 0;
    if (node.attributeIndex < 0 || !objectAttributeOffset(node, attributes)) {
        return 0;
    }
    const uint64_t descriptor = static_cast<uint64_t>(_attributeArea) + attributes +
                                static_cast<uint64_t>(node.attributeIndex) * kAttributeDescriptorBytes;
    // Only the single type byte is needed, so only that byte must lie inside the data.
    if (descriptor >= _dataSize) {
        return 0;
    }
    return static_cast<char>(_data[descriptor]);
}

int BinaryDataLoader::getType(const BinaryDataNode& node) const
{
    if (!node.valid) {
        return kNull;
    }
    if (node.objectIndex >= 0 && node.attributeIndex >= 0) {
        // The character is mapped by its distance from 'N': 'N' gives kNull and 'T' gives kNumber;
        // any other character falls back to kNull.
        const int type = attributeTypeChar(node) - 'N';
        if (type < kNull || type > kNumber) {
            return kNull;
        }
        if (type == kFalse || type == kTrue) {
            // Both boolean codes are decided again from the value text rather than from the
            // descriptor.
            return booleanType(readString(node.valueOffset));
        }
        return type;
    }
    if (node.objectIndex >= 0) {
        return kObject;
    }
    if (node.attributeIndex >= 0) {
        // In an array value the count byte holds the type, so a byte above kNumber is treated as
        // kNull.
        const int type = node.childCount;
        if (type == kFalse || type == kTrue) {
            return booleanType(readString(node.valueOffset));
        }
        return type <= kNumber ? type : kNull;
    }
    return kArray;
}

std::string BinaryDataLoader::getName(const BinaryDataNode& node) const
{
    if (!node.valid) {
        return std::string();
    }
    uint32_t offset = 0;
    if (node.objectIndex >= 0 && node.attributeIndex >= 0) {
        return attributeNameOffset(node, offset) ? readString(offset) : std::string();
    }
    if (node.objectIndex >= 0) {
        // An object's own value string serves as its name when it is non-empty; otherwise the
        // descriptor's name is used.
        std::string own = readString(node.valueOffset);
        if (!own.empty()) {
            return own;
        }
        return objectNameOffset(node, offset) ? readString(offset) : std::string();
    }
    if (node.attributeIndex >= 0) {
        // An array value keeps its name offset in the children field.
        return readString(node.childrenOffset);
    }
    return readString(node.valueOffset);
}

std::string BinaryDataLoader::getValue(const BinaryDataNode& node) const
{
    if (!node.valid) {
        return std::string();
    }
    std::string value = readString(node.valueOffset);
    // Only a string node whose text is "null" becomes empty; other types keep the text as it is.
    if (value == "null" && getType(node) == kString) {
        return std::string();
    }
    return value;
}

int BinaryDataLoader::getChildCount(const BinaryDataNode& node) const
{
    // A value inside an array stores its type where others store their child count.
    if (!node.valid || (node.objectIndex < 0 && node.attributeIndex >= 0)) {
        return 0;
    }
    return node.childCount;
}

std::vector<BinaryDataNode> BinaryDataLoader::getChildren(const BinaryDataNode& node) const
{
    std::vector<BinaryDataNode> children;
    const int count = getChildCount(node);
    if (count == 0) {
        return children;
    }
    // Once the budget runs out it is set to zero, so every later call returns nothing and the rest
    // of the tree is cut off.
    if (static_cast<uint64_t>(count) > _nodesLeft) {
        _nodesLeft = 0;
        return children;
    }
    _nodesLeft -= static_cast<uint64_t>(count);
    // Children are stored contiguously, at an offset relative to the node area.
    const uint64_t first = static_cast<uint64_t>(_nodeArea) + node.childrenOffset;
    children.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        BinaryDataNode child = readNode(first + static_cast<uint64_t>(i) * kNodeBytes);
        // All or nothing: one out-of-range child discards the siblings that were already read.
        if (!child.valid) {
            children.clear();
            return children;
        }
        children.push_back(child);
    }
    return children;
}

}  // namespace armature
