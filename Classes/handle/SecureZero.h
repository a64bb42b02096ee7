// Clears memory that held a secret so that the clearing is not optimised away.
#pragma once

#include <cstddef>
#include <string>

void secureZero(void* data, size_t size);
// Clears the characters of a text that held a secret, then empties it.
void secureZero(std::string& text);
