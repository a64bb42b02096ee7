/*
 * Owns one malloc'ed buffer and its size: copies duplicate the bytes, moves and takeBuffer hand
 * the pointer over and empty the source, and clear frees it; fastSet adopts a buffer without
 * freeing the old one.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace reef {

const Data Data::Null;

Data::Data(const Data& other)
{
    // The members start empty, so copy's clear has nothing to free.
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size)
{
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        // The self check skips a needless reallocation; copy alone would still give the same
        // bytes.
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        // The held buffer is freed before adopting the other's, else it would leak.
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size)
{
    // The new buffer is filled before the old one is freed, so a source inside the held buffer stays valid.
    unsigned char* fresh = nullptr;
    if (size > 0 && bytes) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh) {
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
        } else {
            log("Data::copy: cannot allocate %zd bytes", size);
        }
    }
    clear();
    if (fresh) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    _bytes = bytes;
    _size = size;
}

unsigned char* Data::takeBuffer(ssize_t* size)
{
    unsigned char* bytes = _bytes;
    if (size) {
        *size = _size;
    }
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear()
{
    // free on null does nothing, so clearing an empty Data is harmless.
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace reef
