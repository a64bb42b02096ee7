// The one parser of JSON that comes from outside the program (server replies, server lists,
// hot-update manifests, downloaded data). It parses without recursion and refuses a text nested
// deeper than a cap, so no body, however deep, can exhaust the stack or the memory of the parse.
#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace reef {

class JsonReader {
public:
    // Arrays and objects nested inside each other, the outermost one counting as one level.
    static constexpr int kDefaultMaxDepth = 64;

    static void setMaxDepth(int levels);
    static int getMaxDepth();

    // Parses the whole text into *document. False, with *document null, when the text is not a
    // single JSON value or nests deeper than the cap.
    static bool parse(const char* text, size_t size, rapidjson::Document* document);
    static bool parse(const std::string& text, rapidjson::Document* document);
};

}  // namespace reef
