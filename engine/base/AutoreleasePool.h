// Autorelease pools: each gives up one reference per listed object when it is cleared.
#pragma once

#include <string>
#include <vector>

namespace reef {

class Ref;

class AutoreleasePool {
public:
    // Creates a pool and makes it the current one.
    explicit AutoreleasePool(const std::string& name = "reef2d autorelease pool");
    // Clears the pool and pops it from the manager's stack.
    ~AutoreleasePool();

    void addObject(Ref* object);
    // Releases each listed object once, in order of addition, then empties the list (keeping its storage).
    void clear();
    bool contains(Ref* object) const;
    bool isClearing() const { return _isClearing; }
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
    bool _isClearing = false;
};

// The stack of pools; the pool on top is the current one.
class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(Ref* object) const;

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();

    void push(AutoreleasePool* pool);
    void pop();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace reef
