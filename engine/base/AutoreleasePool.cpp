#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"

namespace reef {

namespace {
constexpr size_t kReservedObjects = 150;
constexpr size_t kReservedPools = 10;
PoolManager* s_poolManager = nullptr;
}  // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name)
{
    _managedObjects.reserve(kReservedObjects);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    // A destructor that runs during the walk may autorelease again: walk a swapped-out list so
    // such late objects land in the fresh list and wait for the next clear.
    _isClearing = true;
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing) {
        object->release();
    }
    releasing.clear();
    if (_managedObjects.empty()) {
        // Keep the storage that is already reserved so steady frames do not allocate.
        _managedObjects.swap(releasing);
    }
    _isClearing = false;
}

bool AutoreleasePool::contains(Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

PoolManager* PoolManager::getInstance()
{
    if (!s_poolManager) {
        s_poolManager = new PoolManager();
        // The pool pushes itself on the manager that is already published.
        new AutoreleasePool("reef2d autorelease pool");
    }
    return s_poolManager;
}

void PoolManager::destroyInstance()
{
    delete s_poolManager;
    s_poolManager = nullptr;
}

PoolManager::PoolManager()
{
    _releasePoolStack.reserve(kReservedPools);
}

PoolManager::~PoolManager()
{
    while (!_releasePoolStack.empty()) {
        delete _releasePoolStack.back();  // the pool's destructor pops itself
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    return _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(Ref* object) const
{
    return std::any_of(_releasePoolStack.begin(), _releasePoolStack.end(),
                       [object](AutoreleasePool* pool) { return pool->contains(object); });
}

void PoolManager::push(AutoreleasePool* pool)
{
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop()
{
    _releasePoolStack.pop_back();
}

}  // namespace reef
