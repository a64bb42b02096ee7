/*
 * Implements __Array over a ref C array owned by the object, built through the autoreleasing
 * factory, freed in the destructor, and copied element by element in clone.
 */
#include "base/Array.h"

#include <algorithm>
#include <new>

#include "base/DataVisitor.h"

namespace reef {

__Array* __Array::createWithCapacity(ssize_t capacity)
{
    auto* array = new (std::nothrow) __Array();
    if (array && array->initWithCapacity(capacity)) {
        array->autorelease();
        return array;
    }
    delete array;
    return nullptr;
}

bool __Array::initWithCapacity(ssize_t capacity)
{
    _data = refCArrayNew(capacity);
    return _data != nullptr;
}

__Array::~__Array()
{
    refCArrayFree(&_data);
}

void __Array::addObject(Ref* object)
{
    refCArrayAppendObjectWithResize(_data, object);
}

void __Array::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    // Asks for room for at least one element, even when the array is empty.
    __Array* copy = createWithCapacity(std::max<ssize_t>(_data->count, 1));
    if (!copy) {
        return nullptr;
    }
    for (ssize_t i = 0; i < _data->count; ++i) {
        Ref* element = _data->items[i];
        if (!element) {
            // Copying ends at the first null slot; elements after it are not copied.
            break;
        }
        auto* clonable = dynamic_cast<Clonable*>(element);
        if (!clonable) {
            continue;  // objects that cannot copy themselves are left out
        }
        // Only clones that are also Refs are added; a clone that is not a Ref is dropped.
        if (auto* cloned = dynamic_cast<Ref*>(clonable->clone())) {
            copy->addObject(cloned);
        }
    }
    return copy;
}

}  // namespace reef
