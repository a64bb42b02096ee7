// Access to the tree of a binary armature file: header, optional zlib data area, descriptors, nodes
// and strings. Every offset and count is checked against the data area before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "armature/BinaryDataNode.h"

namespace armature {

class BinaryDataLoader {
public:
    // Node types, numbered as JSON types.
    enum Type { kNull = 0, kFalse = 1, kTrue = 2, kObject = 3, kArray = 4, kString = 5, kNumber = 6 };

    // Bytes of the header before the data area.
    static constexpr size_t kHeaderBytes = 88;
    // Largest data area a file may declare once decompressed.
    static constexpr uint32_t kMaxDataAreaBytes = 64u * 1024u * 1024u;

    BinaryDataLoader() = default;

    // Reads the header and finds the data area (decompressing it when needed); the bytes must outlive
    // the loader when stored uncompressed. False for a damaged file. Later calls do nothing.
    bool load(const unsigned char* bytes, size_t size);

    // The root node; invalid when loading failed.
    BinaryDataNode getRootNode() const;

    int getType(const BinaryDataNode& node) const;
    std::string getName(const BinaryDataNode& node) const;
    std::string getValue(const BinaryDataNode& node) const;
    int getChildCount(const BinaryDataNode& node) const;
    // All children, or none when any of them lies outside the node area or the read has already handed
    // out more nodes than the file can hold a few times over (children offsets may point back into
    // the tree, so a small file could otherwise describe an enormous one).
    std::vector<BinaryDataNode> getChildren(const BinaryDataNode& node) const;

private:
    BinaryDataLoader(const BinaryDataLoader&) = delete;
    BinaryDataLoader& operator=(const BinaryDataLoader&) = delete;

    bool readU32(uint64_t offset, uint32_t& out) const;
    BinaryDataNode readNode(uint64_t offset) const;
    // The NUL-terminated string at `offset` in the string area; "" when it does not end inside the area.
    std::string readString(uint32_t offset) const;
    // Type character of the attribute descriptor of a member value, or 0.
    char attributeTypeChar(const BinaryDataNode& node) const;
    // Name offset of the attribute (or object) descriptor; false when outside the area.
    bool attributeNameOffset(const BinaryDataNode& node, uint32_t& out) const;
    bool objectNameOffset(const BinaryDataNode& node, uint32_t& out) const;
    bool objectAttributeOffset(const BinaryDataNode& node, uint32_t& out) const;

    bool _loaded = false;
    bool _ok = false;
    const unsigned char* _data = nullptr;
    size_t _dataSize = 0;
    std::vector<unsigned char> _decompressed;
    uint32_t _attributeArea = 0;
    uint32_t _nodeArea = 0;
    uint32_t _stringArea = 0;
    mutable uint64_t _nodesLeft = 0;
};

}  // namespace armature
