// Percent-encoding of texts for URLs (UTF-8 bytes as %XX) and its reverse.
#pragma once

#include <string>

// Escapes every byte that is not an unreserved URL character (letters, digits, "-._~"), so that
// the result is safe as a query value whatever it holds.
std::string percentEncode(const std::string& text);

// Replaces each %XX escape by its byte; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(const std::string& text);
