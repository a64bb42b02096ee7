// The intrusive reference-counted base of every engine object.
#pragma once

#include <cstdint>

namespace reef {

class Ref;

// Interface of objects that can make a copy of themselves (actions, frames, animations).
class Clonable {
public:
    virtual ~Clonable() = default;
    // Returns a new copy; the caller owns it as the class's factory would give it.
    virtual Clonable* clone() const = 0;
};

class Ref {
public:
    // Adds one reference.
    void retain() { ++_referenceCount; }
    // Drops one reference; the last one deletes the object.
    void release();
    // Hands one reference to the current autorelease pool and returns this object.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

    // Process-wide id given at construction: the first object made gets 1, ids are never reused.
    unsigned int _ID;
    // Script binding; stays 0/null because no script engine is ever installed.
    int _luaID;
    void* _scriptObject;

protected:
    Ref();

    unsigned int _referenceCount;
};

using SEL_SCHEDULE = void (Ref::*)(float);
#define REEF_SCHEDULE_SELECTOR(_SELECTOR) static_cast<reef::SEL_SCHEDULE>(&_SELECTOR)

}  // namespace reef
