// A fuzz input read as a little-endian stream: past its end every read gives zeros (or fewer bytes),
// so a target can take what it needs from any input without checking the length first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool done() const { return _pos >= _size; }
    uint8_t u8() { return _pos < _size ? _data[_pos++] : 0; }
    uint16_t u16()
    {
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | u8() << 8);
    }
    // Up to n bytes, fewer when the input ends.
    std::vector<uint8_t> bytes(size_t n)
    {
        n = std::min(n, _size - std::min(_pos, _size));
        std::vector<uint8_t> out(_data + _pos, _data + _pos + n);
        _pos += n;
        return out;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};
