// A growable byte block kept by every connection; nothing reads or writes it yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Ref.h"

namespace reef {

class ByteBuffer : public Ref {
public:
    static constexpr size_t kInitialCapacity = 512;

    ByteBuffer();
    ~ByteBuffer() override;

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    size_t getCapacity() const { return _capacity; }

private:
    uint8_t* _data;
    [[maybe_unused]] uint64_t _readPosition = 0;
    [[maybe_unused]] uint64_t _writePosition = 0;
    size_t _capacity;
};

}  // namespace reef
