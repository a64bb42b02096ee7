// Reading a text that a server put at the end of a message: UTF-16LE units from an offset up to the
// first NUL unit or the end of the payload, whichever comes first, never past either.
#pragma once

#include <cstddef>
#include <string>

// Copies at most outUnits - 1 units into `out` and NUL-terminates it (outUnits must be at least 1).
// A payload that ends before the offset gives an empty text.
void readServerText(const void* payload, size_t size, size_t offset, char16_t* out, size_t outUnits);

// The whole text, however long: the server's failure texts are handed on as they came.
std::u16string readServerText(const void* payload, size_t size, size_t offset);
