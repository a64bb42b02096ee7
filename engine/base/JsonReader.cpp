/*
 * Parses JSON text into a rapidjson document while refusing input nested deeper than a
 * process-wide cap. A handler sits between the reader and the document, counting open containers
 * and forwarding every value; when a container would exceed the cap it fails the parse, which
 * leaves the document null and the call false.
 */
#include "base/JsonReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <atomic>

#include "base/Log.h"

namespace reef {

namespace {

// Atomic so the cap may be changed from any thread; each parse fixes its cap when the handler is
// built.
std::atomic<int> s_maxDepth{JsonReader::kDefaultMaxDepth};

// Passes every parse event on to the document and stops the parse at the first container that
// would open one level past the cap.
class DepthCappedHandler {
public:
    DepthCappedHandler(rapidjson::Document* document, int maxDepth) : _document(document), _maxDepth(maxDepth) {}

    bool tooDeep() const { return _tooDeep; }

    bool Null() { return _document->Null(); }
    bool Bool(bool b) { return _document->Bool(b); }
    bool Int(int i) { return _document->Int(i); }
    bool Uint(unsigned i) { return _document->Uint(i); }
    bool Int64(int64_t i) { return _document->Int64(i); }
    bool Uint64(uint64_t i) { return _document->Uint64(i); }
    bool Double(double d) { return _document->Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document->RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return _document->String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return _document->Key(text, length, copy); }
    // The depth check comes first, so a refused container never reaches the document.
    bool StartObject() { return open() && _document->StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        // Only containers that opened reach their end, since a refused one stops the parse.
        --_depth;
        return _document->EndObject(members);
    }
    bool StartArray() { return open() && _document->StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --_depth;
        return _document->EndArray(elements);
    }

private:
    bool open()
    {
        // With a cap of 2, [[1]] opens levels 1 and 2, while [[[1]]] is refused at its third
        // bracket. A cap of 0 or below allows only scalar text.
        if (_depth >= _maxDepth) {
            _tooDeep = true;
            return false;
        }
        ++_depth;
        return true;
    }

    rapidjson::Document* _document;
    int _maxDepth;
    int _depth = 0;
    bool _tooDeep = false;
};

}  // namespace

void JsonReader::setMaxDepth(int levels) { s_maxDepth = levels; }

int JsonReader::getMaxDepth() { return s_maxDepth; }

bool JsonReader::parse(const char* text, size_t size, rapidjson::Document* document)
{
    // Clears earlier content, so an old value never survives a failed parse.
    document->SetNull();
    // Reads exactly size bytes; the text needs no terminator.
    rapidjson::MemoryStream memory(text, size);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    DepthCappedHandler handler(document, s_maxDepth);
    rapidjson::ParseResult result;
    // The document collects the parsed values on its own stack: Populate hands them over as the
    // document's root when the parse succeeds and clears them when it does not.
    auto generate = [&](rapidjson::Document&) {
        rapidjson::Reader reader;
        // The iterative mode keeps nesting off the call stack; the cap bounds the document's own
        // stack.
        result = reader.Parse<rapidjson::kParseIterativeFlag>(input, handler);
        return !result.IsError();
    };
    document->Populate(generate);
    // Only the depth refusal is logged; other syntax errors just return false.
    if (handler.tooDeep()) {
        reef::log("JsonReader: the text nests deeper than %d levels; refused", s_maxDepth.load());
    }
    if (result.IsError()) {
        document->SetNull();
        return false;
    }
    return true;
}

bool JsonReader::parse(const std::string& text, rapidjson::Document* document)
{
    return parse(text.data(), text.size(), document);
}

}  // namespace reef
