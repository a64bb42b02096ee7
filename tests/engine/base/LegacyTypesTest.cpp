/*
 * Tests the reference-counted legacy containers: __String creation, formatting and equality; the
 * C-style RefCArray, which retains on append, can release on removal and doubles its capacity; and
 * the __Array wrapper and its clone. The fixture counts live CountedRef probes. After each test it
 * drains the current autorelease pool and expects every probe to be gone, so a leaked reference
 * fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Array.h"
#include "base/AutoreleasePool.h"
#include "base/DataVisitor.h"
#include "base/RefCArray.h"
#include "base/String.h"

using reef::__Array;
using reef::__String;
using reef::RefCArray;

namespace {

// Counts live instances; not clonable, so array clones skip it.
class CountedRef : public reef::Ref {
public:
    // Number of live CountedRef instances; SetUp resets it and TearDown expects it back at zero.
    static int alive;
    CountedRef() { ++alive; }
    ~CountedRef() override { --alive; }
};
int CountedRef::alive = 0;

class LegacyTypesTest : public ::testing::Test {
protected:
    void SetUp() override { CountedRef::alive = 0; }
    void TearDown() override
    {
        // The pool is drained first because autoreleased containers keep holding probes until it
        // is cleared.
        drainPool();
        EXPECT_EQ(CountedRef::alive, 0);
    }
    static void drainPool() { reef::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Fresh objects with one reference each, owned by the fixture until released.
    std::vector<CountedRef*> probes(int n)
    {
        // Each probe starts with the one reference from new, and the caller must release it, for
        // example with releaseAll.
        std::vector<CountedRef*> result;
        for (int i = 0; i < n; ++i) {
            result.push_back(new CountedRef());
        }
        return result;
    }
    static void releaseAll(const std::vector<CountedRef*>& objects)
    {
        for (auto* object : objects) {
            object->release();
        }
    }
};

TEST_F(LegacyTypesTest, StringCreationAndFormatting)
{
    __String* plain = __String::create("héllo");
    EXPECT_STREQ(plain->getCString(), "héllo");
    // A created string carries one reference, and the next check shows that the autorelease pool
    // holds it.
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    EXPECT_TRUE(reef::PoolManager::getInstance()->getCurrentPool()->contains(plain));

    EXPECT_STREQ(__String::createWithFormat("%d", 1234)->getCString(), "1234");
    EXPECT_STREQ(__String::createWithFormat("%s-%05.1f", "x", 2.25)->getCString(), "x-002.2");
    EXPECT_EQ(reef::StringUtils::format("%d/%d", 3, 4), "3/4");
}

TEST_F(LegacyTypesTest, LongFormattedOutputIsCut)
{
    const std::string big(200000, 'a');
    // Both formatting paths cut the 200000-character input to one less than
    // kMaxStringFormatLength.
    const size_t kept = reef::kMaxStringFormatLength - 1;
    EXPECT_EQ(kept, 102399u);
    EXPECT_EQ(std::string(__String::createWithFormat("%s", big.c_str())->getCString()).size(), kept);
    EXPECT_EQ(reef::StringUtils::format("%s", big.c_str()).size(), kept);
}

TEST_F(LegacyTypesTest, StringEquality)
{
    __String* a = __String::create("same");
    CountedRef* other = new CountedRef();
    EXPECT_TRUE(a->isEqual(__String::create("same")));
    EXPECT_FALSE(a->isEqual(__String::create("sam")));
    // A five-character string ending in NUL is not equal to "same", so equality compares length as
    // well as the C string.
    EXPECT_FALSE(a->isEqual(__String::create(std::string("same\0", 5))));
    EXPECT_FALSE(a->isEqual(other));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_TRUE(__String::create("")->isEqual(__String::create("")));
    other->release();
}

TEST_F(LegacyTypesTest, StringCloneIsANewAutoreleasedObject)
{
    __String* original = __String::create("copy me");
    __String* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy->getCString(), "copy me");
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_TRUE(reef::PoolManager::getInstance()->getCurrentPool()->contains(copy));
}

TEST_F(LegacyTypesTest, VisitorsSeeTheirKind)
{
    struct Recorder : reef::DataVisitor {
        std::string seen;
        void visit(const __String* value) override { seen += std::string("s:") + value->getCString() + ";"; }
        // The overload is chosen by the value's own kind, so the string and the empty array append
        // "s:t;" and "a:0;" in call order.
        void visit(const __Array* value) override { seen += "a:" + std::to_string(value->getData()->count) + ";"; }
    } recorder;
    __String::create("t")->acceptVisitor(recorder);
    __Array::createWithCapacity(0)->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, "s:t;a:0;");
}

TEST_F(LegacyTypesTest, CArrayCapacityDoublesAsItGrows)
{
    struct Case {
        int appended;
        ssize_t capacity;
    };
    // A new array asked for capacity 0 starts with room for 7; the 8th append doubles this to 14
    // and the 15th to 28.
    for (const Case c : {Case{0, 7}, Case{7, 7}, Case{8, 14}, Case{15, 28}}) {
        SCOPED_TRACE(c.appended);
        RefCArray* array = reef::refCArrayNew(0);
        auto objects = probes(c.appended);
        for (auto* object : objects) {
            reef::refCArrayAppendObjectWithResize(array, object);
        }
        EXPECT_EQ(array->count, c.appended);
        EXPECT_EQ(array->capacity, c.capacity);
        releaseAll(objects);
        reef::refCArrayFree(&array);
        // refCArrayFree takes the pointer's address and sets the pointer to null after freeing.
        EXPECT_EQ(array, nullptr);
    }
    EXPECT_EQ(CountedRef::alive, 0);

    RefCArray* array = reef::refCArrayNew(3);
    EXPECT_TRUE(reef::refCArrayEnsureExtraCapacity(array, 10));
    // Needing room for 10 doubles the capacity of 3 twice, to 12.
    EXPECT_EQ(array->capacity, 12);
    reef::refCArrayFree(&array);
}

TEST_F(LegacyTypesTest, CArrayRetainsOnAppendAndReleasesOnRemoval)
{
    auto xyz = probes(3);
    RefCArray* array = reef::refCArrayNew(0);
    for (auto* object : xyz) {
        reef::refCArrayAppendObject(array, object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    // After this each probe holds only the array's reference, so the array alone keeps them alive.
    releaseAll(xyz);  // the array's references keep them alive
    EXPECT_EQ(CountedRef::alive, 3);

    xyz[1]->retain();  // keep Y for the not-releasing removal below
    reef::refCArrayRemoveObjectAtIndex(array, 0, true);
    EXPECT_EQ(CountedRef::alive, 2);  // X had only the array's reference
    ASSERT_EQ(array->count, 2);
    EXPECT_EQ(array->items[0], xyz[1]);
    EXPECT_EQ(array->items[1], xyz[2]);
    EXPECT_EQ(xyz[2]->getReferenceCount(), 1u);

    reef::refCArrayRemoveObjectAtIndex(array, 0, false);
    EXPECT_EQ(xyz[1]->getReferenceCount(), 2u);  // not released: the caller takes over that reference
    xyz[1]->release();
    // Two releases are needed: one for the extra retain above, and one for the array's reference
    // that the non-releasing removal handed over.
    xyz[1]->release();

    reef::refCArrayFree(&array);
    // Freeing the array drops the last reference to Z, the only element left.
    EXPECT_EQ(CountedRef::alive, 0);
}

TEST_F(LegacyTypesTest, CArrayIndexLookupFindsTheFirstSlot)
{
    auto objects = probes(2);
    RefCArray* array = reef::refCArrayNew(0);
    reef::refCArrayAppendObject(array, objects[0]);
    reef::refCArrayAppendObject(array, objects[1]);
    reef::refCArrayAppendObject(array, objects[1]);
    // Y sits at indices 1 and 2, and the lookup returns the lower one.
    EXPECT_EQ(reef::refCArrayGetIndexOfObject(array, objects[1]), 1);
    EXPECT_EQ(objects[1]->getReferenceCount(), 3u);  // one reference per slot
    EXPECT_TRUE(reef::refCArrayContainsObject(array, objects[0]));
    reef::refCArrayRemoveObjectAtIndex(array, 0, true);
    EXPECT_FALSE(reef::refCArrayContainsObject(array, objects[0]));
    EXPECT_EQ(reef::refCArrayGetIndexOfObject(array, nullptr), -1);

    reef::refCArrayRemoveAllObjects(array);
    EXPECT_EQ(array->count, 0);
    // Removing all elements releases one reference per slot, so Y's two slot references go and
    // only the probe's own reference is left.
    EXPECT_EQ(objects[1]->getReferenceCount(), 1u);
    releaseAll(objects);
    reef::refCArrayFree(&array);
}

TEST_F(LegacyTypesTest, ArrayHoldsItsElementsUntilItDies)
{
    auto objects = probes(9);
    __Array* array = __Array::createWithCapacity(0);
    // The retain plus the drain leave the array with only this test's reference, so releasing it
    // at the end destroys the array and, with it, the probes.
    array->retain();
    drainPool();
    for (auto* object : objects) {
        array->addObject(object);
    }
    EXPECT_EQ(array->getData()->count, 9);
    // Starting from room for 7, the 8th element doubles the capacity to 14.
    EXPECT_EQ(array->getData()->capacity, 14);
    releaseAll(objects);
    EXPECT_EQ(CountedRef::alive, 9);
    array->release();
    EXPECT_EQ(CountedRef::alive, 0);
}

TEST_F(LegacyTypesTest, ArrayCloneCopiesClonableElementsUpToTheFirstNull)
{
    __Array* source = __Array::createWithCapacity(4);
    __String* x = __String::create("x");
    __String* y = __String::create("y");
    CountedRef* notClonable = new CountedRef();
    source->addObject(notClonable);
    source->addObject(x);
    source->addObject(nullptr);
    source->addObject(y);
    notClonable->release();

    // The clone skips the non-clonable probe, clones x and stops at the null, so y is never
    // copied; the source's capacity of 4 is kept.
    __Array* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getData()->capacity, 4);
    ASSERT_EQ(copy->getData()->count, 1);
    auto* clonedX = static_cast<__String*>(copy->getData()->items[0]);
    EXPECT_NE(clonedX, x);
    EXPECT_STREQ(clonedX->getCString(), "x");
    EXPECT_EQ(clonedX->getReferenceCount(), 2u);  // the pool's and the copy's

    __Array* empty = __Array::createWithCapacity(0)->clone();
    EXPECT_EQ(empty->getData()->count, 0);
    // An empty source created with capacity 0 gives a clone with capacity 1.
    EXPECT_EQ(empty->getData()->capacity, 1);
}

}  // namespace
