/*
 * Backs a malloc-allocated pointer array owning one reference per element: appends retain,
 * removals release, growth doubles with realloc, and removal at an index shifts the tail down.
 */
#include "base/RefCArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/Ref.h"

namespace reef {

RefCArray* refCArrayNew(ssize_t capacity)
{
    // A non-positive request gets the default of 7 slots, so doubling never stays at zero.
    if (capacity <= 0) {
        capacity = kRefCArrayDefaultCapacity;
    }
    auto* array = static_cast<RefCArray*>(std::malloc(sizeof(RefCArray)));
    if (!array) {
        return nullptr;
    }
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->items) {
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void refCArrayFree(RefCArray** array)
{
    if (!array || !*array) {
        return;
    }
    refCArrayRemoveAllObjects(*array);
    std::free((*array)->items);
    std::free(*array);
    *array = nullptr;
}

void refCArrayRemoveAllObjects(RefCArray* array)
{
    // The count drops before each release, so the array never lists an object already released.
    while (array->count > 0) {
        array->count -= 1;
        REEF_SAFE_RELEASE(array->items[array->count]);
    }
}

bool refCArrayDoubleCapacity(RefCArray* array)
{
    ssize_t capacity = array->capacity * 2;
    // On realloc failure the old block is still valid, so items and capacity are left as they
    // were.
    auto* items = static_cast<Ref**>(std::realloc(array->items, static_cast<size_t>(capacity) * sizeof(Ref*)));
    if (!items) {
        log("refCArrayDoubleCapacity: cannot grow to %zd slots", capacity);
        return false;
    }
    array->items = items;
    array->capacity = capacity;
    return true;
}

bool refCArrayEnsureExtraCapacity(RefCArray* array, ssize_t extra)
{
    // Example: count 7, capacity 7, extra 1 doubles once to 14; extra 10 needs 17 and doubles to
    // 14, then 28.
    while (array->count + extra > array->capacity) {
        if (!refCArrayDoubleCapacity(array)) {
            return false;
        }
    }
    return true;
}

ssize_t refCArrayGetIndexOfObject(RefCArray* array, Ref* object)
{
    for (ssize_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool refCArrayContainsObject(RefCArray* array, Ref* object)
{
    return refCArrayGetIndexOfObject(array, object) != -1;
}

void refCArrayAppendObject(RefCArray* array, Ref* object)
{
    REEF_SAFE_RETAIN(object);
    array->items[array->count] = object;
    array->count += 1;
}

void refCArrayAppendObjectWithResize(RefCArray* array, Ref* object)
{
    // Appending without room would write past the storage, so a failed growth drops the object.
    if (refCArrayEnsureExtraCapacity(array, 1)) {
        refCArrayAppendObject(array, object);
    }
}

void refCArrayRemoveObjectAtIndex(RefCArray* array, ssize_t index, bool releaseObj)
{
    if (releaseObj) {
        REEF_SAFE_RELEASE(array->items[index]);
    }
    array->count -= 1;
    // Example: count 5 and index 1 leave count 4 and move the 3 pointers after the gap down one
    // slot.
    ssize_t remaining = array->count - index;
    if (remaining > 0) {
        std::memmove(&array->items[index], &array->items[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
    }
    // The vacated last slot is cleared so it holds no stale pointer.
    array->items[array->count] = nullptr;
}

}  // namespace reef
