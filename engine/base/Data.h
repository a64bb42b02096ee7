// An owned byte buffer with its size: what file reads return and images, textures and fonts consume.
#pragma once

#include <sys/types.h>

namespace reef {

class Data {
public:
    // The shared empty buffer.
    static const Data Null;

    Data() = default;
    // Deep copy of the other's bytes.
    Data(const Data& other);
    // Takes the other's buffer; the other is left empty.
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Replaces the contents with a copy of size bytes; a size of 0 or less leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);

    // Adopts a malloc'ed buffer without copying. Meant for an empty Data: what it held is not freed,
    // which also lets a caller that took the bytes out detach them with fastSet(nullptr, 0).
    void fastSet(unsigned char* bytes, ssize_t size);

    // Hands the buffer (to be released with free) to the caller and leaves this empty.
    unsigned char* takeBuffer(ssize_t* size = nullptr);

    // Frees the buffer; empty afterwards.
    void clear();

    // True when there are no bytes or the size is 0.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

}  // namespace reef
