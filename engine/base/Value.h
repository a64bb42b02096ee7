// The engine's variant value and its vector and map forms: property lists and settings are trees of these.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace reef {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empty containers, handed out where a container is asked of a value of another kind.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
public:
    // The shared value of kind NONE.
    static const Value Null;

    enum class Type { NONE = 0, BYTE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    // Kind NONE with a zero payload; constexpr so that the shared Null is ready before any other start-up code.
    constexpr Value() noexcept : _field{}, _type(Type::NONE) {}
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives an empty text (still of kind STRING).
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);

    // Copies are deep: nested strings and containers are copied element by element.
    Value(const Value& other);
    // Takes the other's payload; the other is left NONE.
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Same kind and equal payload; containers compare element by element.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // Conversions between kinds; they never change the value (see the .cpp for the table).
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The owned container of a VECTOR, MAP or INT_KEY_MAP value, not copied. A value of another kind
    // yields the shared empty container (read-only form) or is turned into an empty one (writable form).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return _type == Type::NONE; }
    Type getType() const { return _type; }

    // "\n" followed by the indented dump of the value.
    std::string getDescription() const;

    // Releases an owned string or container; kind NONE.
    void clear();
    // Nothing when already of that kind; otherwise clears and, for text and containers, makes an empty one.
    void reset(Type type);

private:
    // The 8-byte double comes first so that value-initialising the union zeroes the whole payload.
    union Payload {
        double doubleVal;
        unsigned char byteVal;
        int intVal;
        float floatVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    Payload _field;
    Type _type;
};

// depth tab characters.
std::string makeIndent(int depth);
// The text of one value at the given nesting depth, as getDescription prints it.
std::string describeValue(const Value& value, int depth);

}  // namespace reef
