// Clears memory that held a secret so that the clearing is not optimised away.
#pragma once

#include <cstddef>

void secureZero(void* data, size_t size);
