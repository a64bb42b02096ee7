// The reference-counted legacy array: an ordered list of retained objects over a RefCArray.
#pragma once

#include <sys/types.h>

#include "base/Ref.h"
#include "base/RefCArray.h"

namespace reef {

class DataVisitor;

class __Array : public Ref, public Clonable {
public:
    // A new autoreleased array with room for capacity objects (0 means the default of 7); null when out of memory.
    static __Array* createWithCapacity(ssize_t capacity);

    ~__Array() override;

    // Retains the object and appends it, doubling the storage when full.
    void addObject(Ref* object);

    // The storage: count, capacity and the retained pointers.
    RefCArray* getData() const { return _data; }

    virtual void acceptVisitor(DataVisitor& visitor);
    // A new autoreleased array of clones of the clonable elements up to the first null one.
    __Array* clone() const override;

private:
    __Array() = default;
    bool initWithCapacity(ssize_t capacity);

    RefCArray* _data = nullptr;
};

}  // namespace reef
