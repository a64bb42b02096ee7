/*
 * Counts references from one, deletes the object when the count reaches zero, and detaches it from
 * the script engine on destruction; ids come from a shared atomic counter.
 */
#include "base/Ref.h"

#include <atomic>

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace reef {

namespace {
// Worker threads construct objects too, so the id counter is atomic.
std::atomic<unsigned int> s_objectCount{0};
}  // namespace

Ref::Ref() : _luaID(0), _scriptObject(nullptr), _referenceCount(1)
{
    _ID = ++s_objectCount;
}

Ref::~Ref()
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // Detaches objects with a script id, or any object when the engine's type is 2.
    if (engine && (_luaID != 0 || engine->getScriptType() == 2)) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::release()
{
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace reef
