// A growable plain array of retained object pointers: the storage of __Array and of the scheduler's
// and action manager's per-target lists.
#pragma once

#include <sys/types.h>

namespace reef {

class Ref;

// Every pointer in items[0 .. count-1] holds one reference owned by the array (null slots hold none).
struct RefCArray {
    ssize_t count;
    ssize_t capacity;
    Ref** items;
};

// Capacity given to an array asked for 0 slots.
constexpr ssize_t kRefCArrayDefaultCapacity = 7;

// A new empty array with room for capacity pointers (7 when 0, or less, is asked); null when out of memory.
RefCArray* refCArrayNew(ssize_t capacity);
// Releases every element, frees the storage and the record, and sets the caller's pointer to null.
void refCArrayFree(RefCArray** array);
// Releases the elements from the last to the first; count 0.
void refCArrayRemoveAllObjects(RefCArray* array);
// Doubles the capacity; false (and the array unchanged) when the storage cannot grow.
bool refCArrayDoubleCapacity(RefCArray* array);
// Doubles the capacity until count + extra fits; false when the storage cannot grow.
bool refCArrayEnsureExtraCapacity(RefCArray* array, ssize_t extra);
// Index of the first slot holding object (pointer identity), -1 when absent.
ssize_t refCArrayGetIndexOfObject(RefCArray* array, Ref* object);
bool refCArrayContainsObject(RefCArray* array, Ref* object);
// Retains and appends without growing: the caller must have made room.
void refCArrayAppendObject(RefCArray* array, Ref* object);
// Makes room for one more, then retains and appends.
void refCArrayAppendObjectWithResize(RefCArray* array, Ref* object);
// Releases the slot's object when asked, then closes the gap keeping the order. index must be below count.
void refCArrayRemoveObjectAtIndex(RefCArray* array, ssize_t index, bool releaseObj = true);

}  // namespace reef
