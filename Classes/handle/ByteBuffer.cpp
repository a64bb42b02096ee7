/*
 * Allocates a zeroed 512-byte block without throwing; on failure capacity reports zero.
 */
#include "handle/ByteBuffer.h"

#include <new>

namespace reef {

ByteBuffer::ByteBuffer()
    : _data(new (std::nothrow) uint8_t[kInitialCapacity]()), _capacity(_data ? kInitialCapacity : 0)
{
}

ByteBuffer::~ByteBuffer()
{
    delete[] _data;
}

}  // namespace reef
