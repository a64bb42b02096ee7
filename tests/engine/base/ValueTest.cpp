/*
 * Exercises reef::Value, which holds nothing, a byte, int, float, double, bool, text, a vector, a
 * string-keyed map or an int-keyed map. A table drives all five conversion accessors for each
 * source kind, and further tests check the kind each constructor picks, saturation when reading
 * out-of-range numbers as int, deep equality, deep copy against a move that hands over the same
 * container, kind changes through reset, clear and the writable container accessors, and the
 * tab-indented description text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "base/Value.h"

using reef::Value;
using reef::ValueMap;
using reef::ValueMapIntKey;
using reef::ValueVector;

namespace {

// One expected result per accessor, so a single row pins down how one source value reads as int,
// float, double, bool and text.
struct ConversionCase {
    const char* name;
    Value value;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

// One row per source kind and per text quirk; every conversion of the row is checked.
TEST(ValueTest, ConversionTable)
{
    // Quirks pinned here: only the text "false" and "0" read as false, so "False", "0.0" and empty
    // text read true. Byte 65 reads as the text "A" and byte 0 as one NUL character. Floats print
    // with 7 decimals and doubles with 16, so -3.9 shows as its nearest binary value. Reading as
    // int cuts toward zero (-2.5 gives -2), text reads its leading number (" 7" gives 7, "12abc"
    // gives 12), and containers read as zero, false and empty.
    const ConversionCase cases[] = {
        {"none", Value(), 0, 0.0f, 0.0, false, ""},
        {"byte 65", Value(static_cast<unsigned char>(65)), 65, 65.0f, 65.0, true, "A"},
        {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0.0f, 0.0, false, std::string(1, '\0')},
        {"int -7", Value(-7), -7, -7.0f, -7.0, true, "-7"},
        {"int 0", Value(0), 0, 0.0f, 0.0, false, "0"},
        {"float 2.5", Value(2.5f), 2, 2.5f, 2.5, true, "2.5000000"},
        {"float -2.5", Value(-2.5f), -2, -2.5f, -2.5, true, "-2.5000000"},
        {"float 1.5", Value(1.5f), 1, 1.5f, 1.5, true, "1.5000000"},
        {"double 0.1", Value(0.1), 0, 0.1f, 0.1, true, "0.1000000000000000"},
        {"double -3.9", Value(-3.9), -3, -3.9f, -3.9, true, "-3.8999999999999999"},
        {"bool true", Value(true), 1, 1.0f, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0.0f, 0.0, false, "false"},
        {"text false", Value("false"), 0, 0.0f, 0.0, false, "false"},
        {"text False", Value("False"), 0, 0.0f, 0.0, true, "False"},
        {"empty text", Value(""), 0, 0.0f, 0.0, true, ""},
        {"text 0", Value("0"), 0, 0.0f, 0.0, false, "0"},
        {"text 0.0", Value("0.0"), 0, 0.0f, 0.0, true, "0.0"},
        {"text 12abc", Value("12abc"), 12, 12.0f, 12.0, true, "12abc"},
        {"text space 7", Value(" 7"), 7, 7.0f, 7.0, true, " 7"},
        {"text 3.99", Value("3.99"), 3, 3.99f, 3.99, true, "3.99"},
        {"text 1.12345678", Value("1.12345678"), 1, 1.1234567f, 1.1234567, true, "1.12345678"},
        {"null text pointer", Value(static_cast<const char*>(nullptr)), 0, 0.0f, 0.0, true, ""},
        {"text abc", Value(std::string("abc")), 0, 0.0f, 0.0, true, "abc"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0f, 0.0, false, ""},
        {"int-key map", Value(ValueMapIntKey{{1, Value(1)}}), 0, 0.0f, 0.0, false, ""},
    };
    // The same five checks run for every row, so SCOPED_TRACE names the row that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(ValueTest, KindsOfConstructedValues)
{
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_EQ(Value(static_cast<unsigned char>(1)).getType(), Value::Type::BYTE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    // A null char pointer still makes a STRING value, which the table above shows reads as empty
    // text.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).getType(), Value::Type::STRING);
    EXPECT_EQ(Value(ValueVector{}).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(ValueMap{}).getType(), Value::Type::MAP);
    EXPECT_EQ(Value(ValueMapIntKey{}).getType(), Value::Type::INT_KEY_MAP);
    EXPECT_TRUE(Value::Null.isNull());
}

// Numbers without an integer counterpart saturate rather than hitting an undefined conversion.
TEST(ValueTest, OutOfRangeNumbersSaturateWhenReadAsInt)
{
    EXPECT_EQ(Value(1e20).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e20f).asInt(), INT_MIN);
    // NaN has no nearer end of the int range, so it reads as 0. Text beyond the int range
    // saturates just as numbers do.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
    EXPECT_EQ(Value(INT_MAX).asInt(), INT_MAX);
}

TEST(ValueTest, EqualityIsByKindAndDeepContent)
{
    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(2));
    EXPECT_NE(Value(1), Value(1.0));  // same number, other kind
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(), Value::Null);
    EXPECT_EQ(Value("abc"), Value(std::string("abc")));

    // The inner map holds a vector, so equality has to descend two container levels to see the
    // element changed below.
    ValueMap inner{{"k", Value(ValueVector{Value(1), Value("x")})}};
    Value a(ValueMap{{"m", Value(inner)}});
    Value b(ValueMap{{"m", Value(inner)}});
    EXPECT_EQ(a, b);
    // Only the innermost element changes, from "x" to "y", so inequality proves that the
    // comparison reaches the leaves.
    b.asValueMap()["m"].asValueMap()["k"].asValueVector()[1] = Value("y");
    EXPECT_NE(a, b);
}

TEST(ValueTest, CopyIsDeepAndMoveHandsOverTheSameContainer)
{
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value(2)})}});
    // The address of the owned map tracks container identity through the copy and the moves that
    // follow.
    const ValueMap* ownedMap = &original.asValueMap();

    Value copy(original);
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);
    // The copy owns a separate map, so growing its vector left the original's vector at two
    // elements.
    EXPECT_NE(&copy.asValueMap(), ownedMap);

    Value moved(std::move(original));
    // A moved-from Value is left NONE, while the new owner keeps the very same map object.
    EXPECT_TRUE(original.isNull());
    EXPECT_EQ(&moved.asValueMap(), ownedMap);

    Value target("old text");
    // Move-assigning over a text value must drop the text and take over the map without copying
    // it.
    target = std::move(moved);
    EXPECT_TRUE(moved.isNull());
    EXPECT_EQ(&target.asValueMap(), ownedMap);

    // Self-assignment keeps the value.
    Value& alias = target;
    target = alias;
    // Both copy and move self-assignment are checked through the saved address, which must still
    // name the same map.
    target = std::move(alias);
    EXPECT_EQ(&target.asValueMap(), ownedMap);
}

TEST(ValueTest, AssigningNoneReleasesTheText)
{
    Value text("some text");
    // Assigning NONE over text must leave a null value whose text reads as empty.
    text = Value();
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(text.asString(), "");
}

TEST(ValueTest, ResetAndClearChangeTheKind)
{
    Value v(5);
    v.reset(Value::Type::VECTOR);
    EXPECT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_TRUE(v.asValueVector().empty());
    v.asValueVector().push_back(Value(1));
    v.reset(Value::Type::VECTOR);  // same kind: kept
    EXPECT_EQ(v.asValueVector().size(), 1u);
    // clear() returns the value to NONE, whatever container it held.
    v.clear();
    EXPECT_TRUE(v.isNull());
}

TEST(ValueTest, ContainerAccessOnAnotherKind)
{
    const Value number(3);
    // The const accessors on a value of another kind return shared empty containers instead of
    // changing the value.
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_EQ(&number.asValueVector(), &reef::ValueVectorNull);
    EXPECT_EQ(&number.asIntKeyMap(), &reef::ValueMapIntKeyNull);

    // The writable form turns the value into an empty container of the asked kind.
    Value slot;
    slot.asValueMap()["a"] = Value(1);
    EXPECT_EQ(slot.getType(), Value::Type::MAP);
    EXPECT_EQ(slot.asValueMap().at("a").asInt(), 1);
}

TEST(ValueTest, NestedContainersRoundTrip)
{
    ValueMap root;
    root["frames"] = Value(ValueMap{{"a.png", Value(ValueMap{{"rotated", Value(true)}})}});
    root["sizes"] = Value(ValueVector{Value(1), Value(ValueVector{Value(2.5f)})});
    ValueMapIntKey byId{{7, Value("seven")}};
    root["ids"] = Value(byId);

    // The tree is built by moving the whole ValueMap in, then read back through nested accessors
    // at each kind.
    Value tree(std::move(root));
    EXPECT_TRUE(tree.asValueMap().at("frames").asValueMap().at("a.png").asValueMap().at("rotated").asBool());
    EXPECT_FLOAT_EQ(tree.asValueMap().at("sizes").asValueVector()[1].asValueVector()[0].asFloat(), 2.5f);
    EXPECT_EQ(tree.asValueMap().at("ids").asIntKeyMap().at(7).asString(), "seven");
}

TEST(ValueTest, DescriptionText)
{
    struct Case {
        const char* name;
        Value value;
        std::string text;
    };
    // Each description starts and ends with a newline. Containers open "{" or "[" on their own
    // line, list entries as "key: value" indented one tab per depth, and a nested container begins
    // on the line after its "key: ". For example, "nested vector" has its inner "[" at one tab and
    // its inner entry at two tabs.
    const Case cases[] = {
        {"none", Value(), "\n\n"},
        {"float", Value(1.5f), "\n1.5000000\n"},
        {"map", Value(ValueMap{{"a", Value(1)}}), "\n{\n\ta: 1\n}\n"},
        {"nested vector", Value(ValueVector{Value(1), Value(ValueVector{Value(2)})}),
         "\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n"},
        {"map in map", Value(ValueMap{{"m", Value(ValueMap{{"b", Value(true)}})}}),
         "\n{\n\tm: \n\t{\n\t\tb: true\n\t}\n}\n"},
        {"int-key map", Value(ValueMapIntKey{{3, Value("x")}}), "\n{\n\t3: x\n}\n"},
        {"empty vector", Value(ValueVector{}), "\n[\n]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getDescription(), c.text);
    }
    // makeIndent(n) gives n tab characters, and an empty string for 0.
    EXPECT_EQ(reef::makeIndent(3), "\t\t\t");
    EXPECT_EQ(reef::makeIndent(0), "");
}

}  // namespace
