/*
 * Value is a tagged union: _type says which member of _field is live. Scalars sit in the union
 * itself, while strings, vectors and both map kinds live on the heap behind a pointer that the
 * Value owns. reset is the one place that changes kind: it frees the old heap object through clear
 * and allocates an empty one for the new kind. Constructors, copy assignment and the mutable
 * container accessors all go through it. The as* readers convert without changing the stored
 * value, and describeValue turns nested containers into indented text.
 */
#include "base/Value.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Utils.h"

namespace reef {

// These empty containers and Value::Null are what the const accessors return by reference when the
// kind does not match, so callers always get a valid object.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// Digits after the point when a float or a double is printed as text.
constexpr int kFloatTextDecimals = 7;
constexpr int kDoubleTextDecimals = 16;

// A float or double truncated toward zero. Values outside the integer range (and NaN) have no
// defined conversion, so they saturate (NaN gives 0) instead.
int truncateToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// The leading decimal integer of a text (leading white space and a sign allowed), 0 when there is none.
// Numbers beyond the integer range saturate.
int leadingInt(const std::string& text)
{
    // strtol reads up to the first character that is not a digit: "42px" gives 42, and "px" gives
    // 0.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

std::string fixedText(double v, int decimals)
{
    // The first call only measures. The buffer then gets one more byte for snprintf's NUL, and the
    // resize drops that byte. Example: 1.5 with 7 decimals gives "1.5000000".
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", decimals, v);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

// The scalar constructors write the union member and its tag directly; they touch no heap storage.
Value::Value(unsigned char v) : Value()
{
    _field.byteVal = v;
    _type = Type::BYTE;
}

Value::Value(int v) : Value()
{
    _field.intVal = v;
    _type = Type::INTEGER;
}

Value::Value(float v) : Value()
{
    _field.floatVal = v;
    _type = Type::FLOAT;
}

Value::Value(double v) : Value()
{
    _field.doubleVal = v;
    _type = Type::DOUBLE;
}

Value::Value(bool v) : Value()
{
    _field.boolVal = v;
    _type = Type::BOOLEAN;
}

Value::Value(const char* v) : Value()
{
    // reset allocates the empty string before anything is copied. A null pointer leaves it empty
    // instead of being read.
    reset(Type::STRING);
    if (v) {
        *_field.strVal = v;
    }
}

Value::Value(const std::string& v) : Value()
{
    reset(Type::STRING);
    *_field.strVal = v;
}

Value::Value(const ValueVector& v) : Value()
{
    reset(Type::VECTOR);
    *_field.vectorVal = v;
}

Value::Value(ValueVector&& v) : Value()
{
    // The argument's contents are moved into the freshly allocated vector; the argument is left in
    // the valid but unspecified state the standard library gives.
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(v);
}

Value::Value(const ValueMap& v) : Value()
{
    reset(Type::MAP);
    *_field.mapVal = v;
}

Value::Value(ValueMap&& v) : Value()
{
    reset(Type::MAP);
    *_field.mapVal = std::move(v);
}

Value::Value(const ValueMapIntKey& v) : Value()
{
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = v;
}

Value::Value(ValueMapIntKey&& v) : Value()
{
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(v);
}

// Built on copy assignment, so every kind is copied along a single path.
Value::Value(const Value& other) : Value()
{
    *this = other;
}

// Built on move assignment, so the new Value takes over other's heap pointer without copying.
Value::Value(Value&& other) noexcept : Value()
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other) {
        return *this;
    }
    // When the kinds already match, reset keeps the existing heap object and the assignment below
    // reuses its storage. Otherwise the old object is freed and an empty one of the new kind is
    // allocated.
    reset(other._type);
    switch (other._type) {
    case Type::NONE:
        break;
    case Type::BYTE:
        _field.byteVal = other._field.byteVal;
        break;
    case Type::INTEGER:
        _field.intVal = other._field.intVal;
        break;
    case Type::FLOAT:
        _field.floatVal = other._field.floatVal;
        break;
    case Type::DOUBLE:
        _field.doubleVal = other._field.doubleVal;
        break;
    case Type::BOOLEAN:
        _field.boolVal = other._field.boolVal;
        break;
    case Type::STRING:
        *_field.strVal = *other._field.strVal;
        break;
    case Type::VECTOR:
        *_field.vectorVal = *other._field.vectorVal;
        break;
    case Type::MAP:
        *_field.mapVal = *other._field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        *_field.intKeyMapVal = *other._field.intKeyMapVal;
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    // Without this check, clear would free the heap object before its pointer was copied.
    if (this == &other) {
        return *this;
    }
    clear();
    // Copying the union bit for bit passes ownership of any heap pointer. other is reset to NONE
    // so that its destructor does not free the same object a second time.
    _field = other._field;
    _type = other._type;
    other._field.doubleVal = 0.0;
    other._type = Type::NONE;
    return *this;
}

bool Value::operator==(const Value& other) const
{
    // Identity is checked first, so a Value holding NaN equals itself, while two separate NaN
    // Values compare unequal.
    if (this == &other) {
        return true;
    }
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    case Type::FLOAT:
        return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR:
        return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP:
        return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP:
        return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

// Examples: 2.9f gives 2, -2.9 gives -2, 3e9 gives INT_MAX, and "42px" gives 42. Containers and
// NONE give 0.
int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return truncateToInt(_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return leadingInt(*_field.strVal);
    default:
        return 0;
    }
}

// Strings go through truncatedAtof, so "0.123456789" reads as 0.1234567.
float Value::asFloat() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<float>(_field.intVal);
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        return static_cast<float>(truncatedAtof(_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return truncatedAtof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

// Numbers are true when they are not zero. Strings are true unless they are exactly "0" or
// "false", so "0.0" and "no" are both true.
bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Only these two exact texts read as false; property lists and settings write them.
        return *_field.strVal != "0" && *_field.strVal != "false";
    default:
        return false;
    }
}

// A BYTE becomes one character, not digits: 65 gives "A". Floats print with 7 decimals and doubles
// with 16, so 1.5f gives "1.5000000".
std::string Value::asString() const
{
    switch (_type) {
    case Type::BYTE:
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::FLOAT:
        return fixedText(_field.floatVal, kFloatTextDecimals);
    case Type::DOUBLE:
        return fixedText(_field.doubleVal, kDoubleTextDecimals);
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return std::string();
    }
}

// This changes the kind as a side effect. On an INTEGER or a MAP it discards that content and
// returns a new empty vector; on a VECTOR it returns the existing one. The reference stays valid
// until the kind changes again or the Value is destroyed.
ValueVector& Value::asValueVector()
{
    reset(Type::VECTOR);
    return *_field.vectorVal;
}

// Never changes the Value. A mismatched kind returns the shared empty ValueVectorNull.
const ValueVector& Value::asValueVector() const
{
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap()
{
    reset(Type::MAP);
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    reset(Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

// The leading newline puts the first line of the dump on a line of its own.
std::string Value::getDescription() const
{
    return "\n" + describeValue(*this, 0);
}

void Value::clear()
{
    // Only the four heap kinds own anything to free; scalars need nothing.
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    _field.doubleVal = 0.0;
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // This early return is what lets the mutable accessors and same-kind assignment keep existing
    // content instead of emptying it.
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    _type = type;
}

// One tab per level; depth 0 or less gives no indent.
std::string makeIndent(int depth)
{
    return depth > 0 ? std::string(static_cast<size_t>(depth), '\t') : std::string();
}

namespace {

// keyText turns a key into text, so the one template serves both string-keyed and int-keyed maps.
template <class Map, class KeyText>
std::string describeMap(const Map& map, int depth, KeyText keyText)
{
    std::string text;
    // A nested container starts on a new line, after the "key: " that its parent has already
    // written.
    if (depth > 0) {
        text += "\n";
    }
    text += makeIndent(depth) + "{\n";
    for (const auto& entry : map) {
        text += makeIndent(depth + 1) + keyText(entry.first) + ": " + describeValue(entry.second, depth + 1);
    }
    text += makeIndent(depth) + "}\n";
    return text;
}

}  // namespace

// Example: a map holding "a" -> 1 at depth 0 gives "{\n\ta: 1\n}\n". Scalars are written as
// asString followed by a newline.
std::string describeValue(const Value& value, int depth)
{
    switch (value.getType()) {
    case Value::Type::VECTOR: {
        std::string text;
        if (depth > 0) {
            text += "\n";
        }
        text += makeIndent(depth) + "[\n";
        int i = 0;
        for (const Value& element : value.asValueVector()) {
            text += makeIndent(depth + 1) + std::to_string(i) + ": " + describeValue(element, depth + 1);
            ++i;
        }
        text += makeIndent(depth) + "]\n";
        return text;
    }
    case Value::Type::MAP:
        return describeMap(value.asValueMap(), depth, [](const std::string& key) { return key; });
    case Value::Type::INT_KEY_MAP:
        return describeMap(value.asIntKeyMap(), depth, [](int key) { return std::to_string(key); });
    default:
        return value.asString() + "\n";
    }
}

}  // namespace reef
